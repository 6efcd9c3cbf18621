#pragma once

#include <QString>

class PrintControl;
class PrintJobWindows;
class QIODevice;
struct Program;
struct ProgramSettings;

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

// Prints the report file (a Windows path text) after asking the user to confirm and showing the printer
// dialog box; then shows the preview, or prints at once when the preview is off. Returns when the last of
// its windows has closed.
void PrintTextReport(Program& program, PrintJobWindows& windows, bool rowSelection, bool ruling, qint16 firstRuledRow,
    const QString& fileName, const QString& title, qint16 pageLimit);
void PrintTextReport(Program& program, PrintJobWindows& windows, const TextReportRequest& request);

// Without questions or windows: lays out the report read from `report` on the control and prints it once
// on the control's current device. For the command-line tool. False, with the reason, when reading or
// printing failed.
bool PrintTextReportUnattended(const ProgramSettings& settings, PrintControl& control, QIODevice& report,
    const TextReportRequest& request, QString* error = nullptr);

// The number as the old platform wrote it: a leading blank unless negative.
QString NumberWithSignBlank(double value);
