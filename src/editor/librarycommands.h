#pragma once

#include <QString>

#include <functional>

class BendTypeLibrary;

// The rules of the main window's library commands that do not need a window: how typed answers become
// codes, paths and drives, how another library is merged, and the texts that report it.
namespace LibraryCommands {

// A typed bend type code: upper-cased, NULs and blanks stripped from both ends, spelled as the library
// stores it ("?" for a character Windows-1252 lacks), cut to 3 characters.
QString NormalisedCode(const QString& answer);
// A typed file path: upper-cased, NULs and blanks stripped from both ends.
QString NormalisedPath(const QString& answer);

// The answer to a replace question: the first character of the upper-cased answer, empty for none.
QString ConflictAnswer(const QString& typed);
// True for the answers that end the question: "A" (all), "Y" and "N".
bool IsConflictDecided(const QString& answer);

struct MergeCounts {
    int replaced = 0;
    int added = 0;
    // The user cancelled a replace question; what was merged before it stays.
    bool cancelled = false;
};

// Asked once per question about a code the library holds already; returns the raw answer (empty on
// Cancel). The merge asks again until the answer is decided.
using AskReplace = std::function<QString(const QString& code)>;

// Merges the records of `from` with a non-blank code into `into`, in order: a new code fills a blank first
// record or is appended; a code held already is replaced after the question, every later one without a
// question once the answer was "A". Records are copied whole.
MergeCounts MergeBendTypes(BendTypeLibrary& into, const BendTypeLibrary& from, const AskReplace& ask);

// The report of a finished (or cancelled) merge; counts are written with the blank of their sign.
QString MergeSummaryText(const QString& path, const MergeCounts& counts);

// The drive a typed answer names: every ":" removed, NULs and blanks stripped from both ends, upper-cased.
QString FloppyDrive(const QString& answer);
// The copy's target on the drive's root ("A:BENDARIO.DAT"), or empty when the drive is not a single
// letter: a copy must never land in the current folder under a name like ":BENDARIO.DAT".
QString FloppyTarget(const QString& drive, const QString& sourcePath);

} // namespace LibraryCommands
