#pragma once

#include <QString>

#include <optional>

class Clock;
class SearchWindowOpener;
class SetupLines;
class SoundPlayer;
class UserDialogs;
struct DataDriveChoice;
struct ProgramSettings;

// The platform's edge that reading the setup at start-up talks to: boxes and cues for the user, the clock
// for the backup's age, and the search window for the data drive question.
struct SetupEdge {
    UserDialogs& dialogs;
    SoundPlayer& sound;
    const Clock& clock;
    SearchWindowOpener& searchWindow;
};

// The reading rules for a setup value (the text of a line from column 41 on).
namespace SetupRules {

// Blanks and NULs removed at both ends.
QString Text(const QString& value);
QString UpperText(const QString& value);
// True only for Y (any case).
bool YesFlag(const QString& value);
// False only for N (any case); a blank value is true.
bool NotNoFlag(const QString& value);
bool Keyword(const QString& value, const QString& keyword);
// The number at the start of the text, blanks within it skipped; 0 when there is none.
double Number(const QString& value);
// That number rounded half to even; nothing when it lies beyond 16 bits.
std::optional<qint16> Integer(const QString& value);
// Blank gives "C:"; a lone letter, or two characters without a colon, become a letter and a colon.
// The system drive (line 1) also takes a three-character value beginning with C: as "C:".
QString Drive(const QString& value, bool systemDrive = false);

} // namespace SetupRules

// Fills `settings` from `lines`. When the sheet asks for it, the user may pick another data drive for this
// run (once per run: `choice` keeps the answer); the pick goes through the edge's search window. A blank font
// name or a zero font size is replaced by the default and written into lines 33 and 34.
void InterpretSetup(SetupLines& lines, ProgramSettings& settings, DataDriveChoice& choice, const SetupEdge& edge);

// The start-up question about the data drive. Returns the data drive for the rest of the run:
// settings.DataDrive, or the drive the user picked (now or at an earlier question of this run).
QString AskForDataDrive(const ProgramSettings& settings, DataDriveChoice& choice, const SetupEdge& edge);
