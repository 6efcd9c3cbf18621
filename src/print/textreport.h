#pragma once

#include "state/printerdialogsettings.h"

#include <QString>

class PrintControl;
class PrintJobWindows;
class QIODevice;
class SoundPlayer;
class UserDialogs;
struct ProgramSettings;
struct SavedPrinterState;

// What to print and how: a text report whose lines go onto a fixed grid of 6 rows an inch and 80 columns
// across 8 inches.
struct TextReportRequest {
    // Box every written row instead of every even row.
    bool rowSelection = false;
    bool ruling = false;
    qint16 firstRuledRow = 4;
    QString fileName;
    QString title;
    // The largest number of pages printed.
    qint16 pageLimit = 9999;
};

// What a print job talks to: the user's boxes and cues, and the job's windows.
struct TextReportEdge {
    UserDialogs& dialogs;
    SoundPlayer& sound;
    PrintJobWindows& windows;
};

// How a print job ended.
struct TextReportOutcome {
    enum class Ended {
        Declined, // at the first question
        Cancelled, // in the printer dialog box
        NotRead, // the report could not be opened or read; the user has been told
        Done, // printed, or shown in the preview
    };
    Ended ended = Ended::Declined;
    // The job's printer dialog settings as the dialog box left them (Cancelled when declined).
    PrinterDialogSettings printerDialog;
};

// Prints the report file (a Windows path text) after asking the user to confirm and showing the printer
// dialog box; then shows the preview, or prints at once when the preview is off. Returns when the last of
// its windows has closed. `saved` holds the control's settings as the dialog left them, put back at the
// end of each job.
TextReportOutcome PrintTextReport(const ProgramSettings& settings, SavedPrinterState& saved, const TextReportEdge& edge,
    const TextReportRequest& request);

// Without questions or windows: lays out the report read from `report` on the control and prints it once
// on the control's current device. For the command-line tool. False, with the reason, when reading or
// printing failed.
bool PrintTextReportUnattended(const ProgramSettings& settings, PrintControl& control, QIODevice& report,
    const TextReportRequest& request, QString* error = nullptr);

// The number as the old platform wrote it: a leading blank unless negative.
QString NumberWithSignBlank(double value);
