#include "cli/commands.h"

int runPrintoutCommand(const QStringList&, CliStreams io)
{
    io.err << "bendario-cli: the printout command is not available in this build\n";
    return 2;
}
