#pragma once

#include <QString>

class QIODevice;
class QTextStream;
struct ProgramSettings;
struct TextReportRequest;

// Prints the report through the print engine to a PDF file, with no dialog, and says on `out` how many
// pages it wrote to `shownAs` (the file's name when empty). False with the reason when it could not.
bool PrintReportToPdf(const ProgramSettings& settings, QIODevice& report, const TextReportRequest& request,
    const QString& pdf, QTextStream& out, QString& error, const QString& shownAs = {});
