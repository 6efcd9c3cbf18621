#include "cli/commands.h"

namespace {
int notYet(const char* name, CliStreams io)
{
    io.err << "bendario-cli: the " << name << " command is not available in this build\n";
    return 2;
}
}  // namespace

int runListCommand(const QStringList&, CliStreams io) { return notYet("list", io); }
int runShowCommand(const QStringList&, CliStreams io) { return notYet("show", io); }
int runDumpCommand(const QStringList&, CliStreams io) { return notYet("dump", io); }
int runCheckCommand(const QStringList&, CliStreams io) { return notYet("check", io); }
