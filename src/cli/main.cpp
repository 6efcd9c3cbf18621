#include "cli/climain.h"
#include "cli/handoff.h"
#include "cli/output.h"

#include <QCoreApplication>

// Qt Core alone: the commands that draw text hand themselves over to bendario-cli-pdf (cli/handoff.h).
int main(int argc, char* argv[])
{
    PrepareStandardDescriptors();
    KeepArgumentsForHandOff(argv);
    QCoreApplication app(argc, argv);
    return RunCli();
}
