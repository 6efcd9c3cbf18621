#include "cli/climain.h"
#include "cli/output.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

// bendario-cli for the commands that write a PDF: measuring and drawing text needs a GUI application
// object, and the offscreen platform keeps it usable without a display.
int main(int argc, char* argv[])
{
    PrepareStandardDescriptors();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Under cron or ssh there is no runtime folder, and the GUI application would say so on standard error;
    // a private one keeps standard error for what the user must read.
    std::unique_ptr<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime = std::make_unique<QTemporaryDir>();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    QGuiApplication app(argc, argv);
    return RunCli();
}
