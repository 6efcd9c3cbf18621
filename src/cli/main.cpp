#include "cli/commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

int usageError(QTextStream& err, const QString& message)
{
    err << "bendario-cli: " << message << "; try bendario-cli --help\n";
    return kExitUsage;
}

const CliCommand* findCommand(const QString& name)
{
    for (const CliCommand& command : CliCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

int runCommand(const CliCommand& command, const QStringList& args, CliStreams io)
{
    try {
        const std::optional<CliArguments> parsed = ParseCommandLine(command, args, io.out);
        if (!parsed)
            return kExitDone;
        return command.run(*parsed, io);
    } catch (const CliFailure& failure) {
        io.out.flush();
        io.err << "bendario-cli " << command.name << ": " << failure.message;
        if (failure.code == kExitUsage)
            io.err << "; usage: " << command.usage();
        io.err << '\n';
        return failure.code;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Only the report and printout commands measure and draw text, which needs a GUI application object;
    // the offscreen platform keeps them usable without a display.
    const bool drawing = argc > 1 && (qstrcmp(argv[1], "report") == 0 || qstrcmp(argv[1], "printout") == 0);
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Under cron or ssh there is no runtime folder, and the GUI application would say so on standard error;
    // a private one keeps standard error for what the user must read.
    std::unique_ptr<QTemporaryDir> runtime;
    if (drawing && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime = std::make_unique<QTemporaryDir>();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    std::unique_ptr<QCoreApplication> app;
    if (drawing)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bendario-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BENDARIO_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliStreams io{out, err};

    QStringList args = QCoreApplication::arguments().mid(1);
    int code = kExitUsage;
    if (args.isEmpty()) {
        code = usageError(err, QStringLiteral("no command given"));
    } else {
        const QString first = args.takeFirst();
        if (first == u"--help" || first == u"-h" || first == u"help") {
            const CliCommand* command = args.isEmpty() ? nullptr : findCommand(args.first());
            if (!args.isEmpty() && !command) {
                code = usageError(err, QStringLiteral("unknown command ") + printable(args.first()));
            } else {
                out << (command ? CommandHelp(*command) : ToolHelp(CliCommands()));
                code = kExitDone;
            }
        } else if (first == u"--version") {
            out << "bendario-cli " << QCoreApplication::applicationVersion() << '\n';
            code = kExitDone;
        } else if (const CliCommand* command = findCommand(first)) {
            code = runCommand(*command, args, io);
        } else if (first.startsWith(u'-')) {
            code = usageError(err, QStringLiteral("unknown option ") + printable(first));
        } else {
            code = usageError(err, QStringLiteral("unknown command ") + printable(first));
        }
    }
    out.flush();
    err.flush();
    return code;
}
