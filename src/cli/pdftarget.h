#pragma once

#include "cli/cli.h"

class QIODevice;
struct ProgramSettings;
struct TextReportRequest;

// Prints the report to the PDF that --pdf names: a file (a suite path or a path of this host), or standard
// output for "-", the messages then going to standard error. Fails with kExitUnwritable.
void PrintToPdfTarget(const ProgramSettings& settings, QIODevice& report, const TextReportRequest& request,
    const QString& pdf, CliStreams io);
