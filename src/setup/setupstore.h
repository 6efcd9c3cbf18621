#pragma once

#include "setup/interpretsetup.h"
#include "state/setuplines.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class QIODevice;
struct DataDriveChoice;
struct ProgramSettings;

// What is read of a setup file at most. A real sheet is about 80 KB; the cap keeps a runaway file from
// holding start-up. Only the first 100 characters of a line are kept, so memory stays small whatever the
// file holds; a file that goes on past the cap is reported as not read to its end.
inline constexpr qint64 kSetupFileReadLimit = 256 * 1024 * 1024;

// The pointer file that names the drive of the setup files; always on drive C.
inline constexpr char16_t kSetupPointerFile[] = u"C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT";

// The first line of the pointer file, trimmed, when that file exists; "C:" when it does not. An empty
// pointer file gives an empty drive: the setup files then lie under the root of the current drive.
// Nothing (and the reason in `error`) when the pointer file exists but cannot be read in `retryMillis`.
std::optional<QString> SetupFileDrive(int retryMillis, QString* error = nullptr);

// drive + "\KORDEX\SYSTEM\" + fileName.
QString SetupFilePath(const QString& drive, const QString& fileName);

// Lines of 8-bit text in Windows-1252. A line ends at CR LF, CR or LF; a last line without an end counts.
// At most `maxLines` lines and `readLimit` bytes are read; of each line the first `keepPerLine` characters
// are kept (all when negative) and the rest is read past, leaving only a few characters after the kept
// ones by which the line is blank (IsBlank) exactly when the whole line is. `complete` turns false when the limit
// stopped the reading before the device's end and before `maxLines` lines. False (with the reason) on a read error.
bool ReadTextLines(QIODevice& device, int maxLines, QStringList& lines, QString* error = nullptr,
    qint64 readLimit = kSetupFileReadLimit, int keepPerLine = -1, bool* complete = nullptr);

// Loads a sheet: line k is the first 100 characters of the device's line k, padded with blanks; lines the
// device lacks are blank. `lastUsedLine` is the last line read that is not blank (0 when none).
// `complete` turns false when the device goes on past the read limit; the sheet must then not be written
// back, or its later lines would be lost.
bool LoadSetupLines(
    QIODevice& device, SetupLines& lines, int& lastUsedLine, QString* error = nullptr, bool* complete = nullptr);

// Merges a queued update: a queue line for a line past `lastUsedLine` is taken whole; for a line at or
// below it only its prompt (columns 1 to 40) is taken, so the user's values stay. A queue that goes on
// past the read limit is not merged at all.
bool MergeSetupQueue(QIODevice& device, SetupLines& lines, int lastUsedLine, QString* error = nullptr);

// The file image: 800 lines of 100 characters, each ended by CR LF, in Windows-1252 ("?" for a character
// the code page lacks).
QByteArray SetupSheetBytes(const SetupLines& lines);

// What ReadSetup did. Every problem in the list has been shown to the user once.
struct SetupReadOutcome {
    bool loaded = false; // PARMS.TXT was read
    bool queueMerged = false; // a PARMS.que was merged
    bool written = false; // PARMS.TXT was written back
    QStringList problems;
};

// Start-up: loads `lines` from PARMS.TXT, merges PARMS.que (kept as PARMS.quf), interprets the sheet into
// `settings` (which may ask about the data drive, keeping the answer in `choice`) and writes the sheet back
// unless the suite keeps its setup in its database. The queue is then deleted, unless the write-back failed:
// it is merged again at the next start.
// A PARMS.TXT that cannot be read is reported once; the run then goes on with a blank sheet (every setting
// at its default) and no setup file is touched.
SetupReadOutcome ReadSetup(
    SetupLines& lines, ProgramSettings& settings, DataDriveChoice& choice, const SetupEdge& edge);

// Writes `lines` over PARMS.TXT (atomically) and refreshes PARMS.BAK when it is missing or more than 30
// calendar days old by `clock`. Does nothing when line 1's value is blank. False, with the reason, when a
// file could not be written; the user is not told here.
bool WriteSetup(const SetupLines& lines, const ProgramSettings& settings, const Clock& clock, QString* error = nullptr);
