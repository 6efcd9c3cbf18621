#include "cli/commands.h"

int runReportCommand(const QStringList&, CliStreams io)
{
    io.err << "bendario-cli: the report command is not available in this build\n";
    return 2;
}
