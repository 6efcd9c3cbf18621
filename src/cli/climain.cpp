#include "cli/climain.h"

#include "cli/commands.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int usageError(CliOutput& err, const QString& message)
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

// What went wrong, as one line on standard error; nothing for a reader of the output that went away.
int failed(const QString& command, const CliFailure& failure, CliStreams io)
{
    io.out.flush();
    if (failure.message.isEmpty())
        return failure.code;
    io.err << "bendario-cli" << (command.isEmpty() ? "" : " ") << command << ": " << failure.message;
    if (failure.code == kExitUsage && !command.isEmpty()) {
        if (const CliCommand* found = findCommand(command))
            io.err << "; usage: " << found->usage();
    }
    io.err << '\n';
    return failure.code;
}

int dispatch(QStringList args, CliStreams io, QString& command)
{
    if (args.isEmpty())
        return usageError(io.err, QStringLiteral("no command given"));
    const QString first = args.takeFirst();
    if (first == u"--help" || first == u"-h" || first == u"help") {
        const CliCommand* found = args.isEmpty() ? nullptr : findCommand(args.first());
        if (!args.isEmpty() && !found)
            return usageError(io.err, QStringLiteral("unknown command ") + printable(args.first()));
        io.out << (found ? CommandHelp(*found) : ToolHelp(CliCommands()));
        return kExitDone;
    }
    if (first == u"--version") {
        io.out << "bendario-cli " << QCoreApplication::applicationVersion() << '\n';
        return kExitDone;
    }
    if (const CliCommand* found = findCommand(first)) {
        command = found->name;
        const std::optional<CliArguments> parsed = ParseCommandLine(*found, args, io.out);
        if (!parsed)
            return kExitDone;
        return found->run(*parsed, io);
    }
    if (first.startsWith(u'-'))
        return usageError(io.err, QStringLiteral("unknown option ") + printable(first));
    return usageError(io.err, QStringLiteral("unknown command ") + printable(first));
}

} // namespace

int RunCli()
{
    QCoreApplication::setApplicationName(QStringLiteral("bendario-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BENDARIO_VERSION));
    CliOutput out(1, "standard output", CliOutput::OnFailure::Throw);
    CliOutput err(2, "standard error", CliOutput::OnFailure::Drop);
    CliStreams io{out, err};
    QString command;
    int code = kExitUsage;
    try {
        code = dispatch(QCoreApplication::arguments().mid(1), io, command);
    } catch (const CliFailure& failure) {
        code = failed(command, failure, io);
    }
    // A write fails at the latest here, when the last bytes go out; it is the command's failure too.
    if (!out.flush() && code != kExitUnwritable) {
        code = kExitUnwritable;
        if (!out.readerGone())
            err << "bendario-cli" << (command.isEmpty() ? "" : " ") << command << ": " << out.failure() << '\n';
    }
    err.flush();
    std::fflush(stdout);
    return code;
}
