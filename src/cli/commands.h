#pragma once

#include "cli/cli.h"
#include "cli/commandline.h"
#include "print/textreport.h"

#include <QList>
#include <QString>

#include <optional>

// Each command is a request, read from its command line by the command's entry in CliCommands(), and a body
// that carries it out and returns the exit code (cli/cli.h). A body that cannot go on fails with CliFailure.

struct ListRequest {
    CliPath library;
    bool json = false;
};
int RunList(const ListRequest& request, CliStreams io);

struct ShowRequest {
    CliPath library;
    QString code;
    bool json = false;
};
int RunShow(const ShowRequest& request, CliStreams io);

struct DumpRequest {
    CliPath library;
    std::optional<QString> code;
};
int RunDump(const DumpRequest& request, CliStreams io);

struct CheckRequest {
    CliPath library;
    bool json = false;
    bool formulas = false; // every finding of every bend type's formulas too
    bool strict = false; // a formula warning counts as a problem
};
int RunCheck(const CheckRequest& request, CliStreams io);

struct ReportRequest {
    CliPath report;
    QString pdf; // "-" for standard output
    std::optional<CliPath> setup;
    TextReportRequest print;
};
int RunReport(const ReportRequest& request, CliStreams io);

struct PrintoutRequest {
    CliPath library;
    QString code;
    std::optional<QString> pdf; // "-" for standard output; none for the text on standard output
    bool ruling = true;
};
int RunPrintout(const PrintoutRequest& request, CliStreams io);
// The printout to a PDF. It and RunReport draw text, which only the PDF writer's program can: in
// bendario-cli they hand the whole command line over to it.
int RunPrintoutPdf(const PrintoutRequest& request, CliStreams io);
// The printout's lines, and the code as the library spells it.
QStringList PrintoutLines(const PrintoutRequest& request, QString& code);

// The commands in the order the tool's help lists them.
const QList<CliCommand>& CliCommands();
