#pragma once

#include "cli/output.h"
#include "library/bendtypelibrary.h"

#include <QString>

class QFile;

// What the tool says and how it ends, shared by every command.

// The exit codes, as --help and the README give them.
enum CliExit : int {
    kExitDone = 0, // done; for check: no problems found
    kExitProblems = 1, // check found problems
    kExitUsage = 2, // the command line is wrong
    kExitUnreadable = 3, // an input file is missing or cannot be read
    kExitNotFound = 4, // the library holds no bend type of the code asked for
    kExitUnwritable = 5, // the output could not be written
};

struct CliStreams {
    CliOutput& out;
    CliOutput& err;
};

// Why a command stops. main writes it as one line on standard error, "bendario-cli COMMAND: message",
// with the command's usage after a usage error, and ends with the code.
struct CliFailure {
    CliExit code;
    QString message;
};

[[noreturn]] inline void Fail(CliExit code, const QString& message)
{
    throw CliFailure{code, message};
}

// A text from a file or the command line as one line of the terminal: control characters become "?".
// `keepPageBreaks` lets form feeds through, for a printout's page breaks.
QString printable(const QString& text, bool keepPageBreaks = false);

// A path of the command line. One with a drive letter ("C:"), a UNC prefix or any backslash is a suite
// path, found through the drives folder; any other is a path of this host, taken as given.
struct CliPath {
    QString given;
    QString host;
    bool suite = false;

    // The path as the user gave it, and where a suite path led.
    QString shown() const;
};
CliPath ResolveCliPath(const QString& given);

// The library file this installation's editor opens: the data drive of line 2 of the setup sheet, which is
// found through PARMSDRV.TXT on drive C. Nothing is merged or written and no question is asked.
CliPath InstalledLibraryPath();

// Opens a library file for reading, refusing what is no file; "-" is standard input. Fails with
// kExitUnreadable.
void OpenLibraryFile(const CliPath& path, QFile& file);

// The records of one bend type code, read through the library in one pass.
struct BendTypeRecords {
    int first = 0; // the first record holding the code
    // Every record holding the code, in file order, as the editor fills its sheet from them.
    BendTypeLibrary records;
};
// Fails with kExitNotFound when no record holds the code, kExitUnreadable when the library cannot be read.
BendTypeRecords FindBendTypeRecords(const CliPath& path, const QString& code);

// A bend type code of the command line, trimmed; fails with kExitUsage when it is blank.
QString CodeArgument(const QString& given);
