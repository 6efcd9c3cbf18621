#pragma once

#include <QString>

class QIODevice;
struct ProgramSettings;
struct TextReportRequest;

// Prints the report through the print engine to a PDF file, with no dialog. False with the reason when
// it could not; on success `pages` holds the number of pages written.
bool PrintReportToPdf(const ProgramSettings& settings, QIODevice& report, const TextReportRequest& request,
    const QString& pdf, int& pages, QString& error);
