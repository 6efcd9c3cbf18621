#pragma once

#include <QStringList>
#include <QTextStream>

// Each command takes the arguments after its name and returns the exit code:
// 0 done (clean), 1 problems found, 2 could not do it (the reason on standard error).
struct CliStreams {
    QTextStream& out;
    QTextStream& err;
};

int runListCommand(const QStringList& args, CliStreams io);
int runShowCommand(const QStringList& args, CliStreams io);
int runDumpCommand(const QStringList& args, CliStreams io);
int runCheckCommand(const QStringList& args, CliStreams io);
int runReportCommand(const QStringList& args, CliStreams io);
int runPrintoutCommand(const QStringList& args, CliStreams io);
