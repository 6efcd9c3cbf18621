#pragma once

#include "cli/cli.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Our one layer over QCommandLineParser: every command declares its arguments and options here, so that
// --opt=value and --opt value, -h/--help, the help texts and the usage errors are the same for all.

struct CliOption {
    QStringList names; // "pdf", or "h" and "help"
    QString description;
    QString valueName; // empty for a switch
};

// What the parser found on one command's line.
class CliArguments {
public:
    QStringList positional;

    bool isSet(const QString& name) const { return m_values.contains(name); }
    // The option's last value; empty when it is not set.
    QString value(const QString& name) const;
    std::optional<QString> optionalValue(const QString& name) const;

    // Fails with kExitUsage unless exactly `count` positional arguments were given.
    void expectPositional(qsizetype count) const;

    void setValue(const QString& name, const QString& value) { m_values.insert(name, value); }

private:
    QHash<QString, QString> m_values;
};

struct CliCommand {
    QString name;
    QString synopsis; // what follows the command's name in its usage line
    QString summary; // one line for the tool's help
    QString description; // the command's help, before its arguments
    QList<std::pair<QString, QString>> arguments; // name and description, for the help
    QList<CliOption> options;
    std::function<int(const CliArguments&, CliStreams)> run;

    QString usage() const;
};

// The command's arguments, or nothing when --help was asked for and its help has been written to `out`.
// A wrong command line fails with kExitUsage.
std::optional<CliArguments> ParseCommandLine(const CliCommand& command, const QStringList& args, CliOutput& out);

QString CommandHelp(const CliCommand& command);
QString ToolHelp(const QList<CliCommand>& commands);
