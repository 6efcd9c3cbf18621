#include "cli/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

constexpr qsizetype kHelpColumn = 26;
constexpr qsizetype kHelpWidth = 100;

// The words of `text` in lines of at most kHelpWidth columns, the first starting at `column` and every other
// indented by `indent`.
QString wrapped(const QString& text, qsizetype column, qsizetype indent)
{
    QString out;
    bool first = true;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!first && column + 1 + word.size() > kHelpWidth) {
            out += u'\n' + QString(indent, u' ');
            column = indent;
            first = true;
        }
        if (!first) {
            out += u' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
    }
    return out + u'\n';
}

// "  name  description", the description wrapped and indented under itself.
QString helpEntry(const QString& name, const QString& description)
{
    QString out = QStringLiteral("  ") + name;
    if (out.size() + 2 > kHelpColumn)
        out += u'\n' + QString(kHelpColumn, u' ');
    else
        out = out.leftJustified(kHelpColumn);
    return out + wrapped(description, kHelpColumn, kHelpColumn);
}

QString optionName(const CliOption& option)
{
    QStringList names;
    for (const QString& name : option.names)
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName.isEmpty())
        text += u' ' + option.valueName;
    return text;
}

const CliOption kHelpOption{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("this text"), {}};

// Qt's messages ("Unknown option 'x'.") in the tool's own style.
QString parserError(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        return QStringLiteral("unknown option ") + (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"))
            + printable(name);
    }
    QString text = parser.errorText();
    if (text.endsWith(u'.'))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return printable(text);
}

} // namespace

QString CliArguments::value(const QString& name) const
{
    return m_values.value(name);
}

std::optional<QString> CliArguments::optionalValue(const QString& name) const
{
    if (!isSet(name))
        return std::nullopt;
    return m_values.value(name);
}

void CliArguments::expectPositional(qsizetype count) const
{
    if (positional.size() < count)
        Fail(kExitUsage, QStringLiteral("missing argument"));
    if (positional.size() > count)
        Fail(kExitUsage, QStringLiteral("too many arguments"));
}

QString CliCommand::usage() const
{
    return QStringLiteral("bendario-cli ") + name + u' ' + synopsis;
}

std::optional<CliArguments> ParseCommandLine(const CliCommand& command, const QStringList& args, CliOutput& out)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    QList<CliOption> options = command.options;
    options << kHelpOption;
    for (const CliOption& option : options) {
        if (!parser.addOption(QCommandLineOption(option.names, option.description, option.valueName)))
            qFatal("bendario-cli: option %s is declared twice", qPrintable(option.names.join(u',')));
    }
    if (!parser.parse(QStringList{QStringLiteral("bendario-cli")} + args))
        Fail(kExitUsage, parserError(parser));
    if (parser.isSet(QStringLiteral("help"))) {
        out << CommandHelp(command);
        return std::nullopt;
    }
    CliArguments parsed;
    parsed.positional = parser.positionalArguments();
    for (const CliOption& option : command.options) {
        const QString& name = option.names.last();
        if (!parser.isSet(name))
            continue;
        if (option.valueName.isEmpty()) {
            parsed.setValue(name, QString());
            continue;
        }
        const QStringList values = parser.values(name);
        parsed.setValue(name, values.isEmpty() ? QString() : values.last());
    }
    return parsed;
}

QString CommandHelp(const CliCommand& command)
{
    QString text = QStringLiteral("Usage: ") + command.usage() + u'\n' + wrapped(command.description, 0, 0);
    if (!command.arguments.isEmpty()) {
        text += QStringLiteral("\nArguments:\n");
        for (const auto& [name, description] : command.arguments)
            text += helpEntry(name, description);
    }
    text += QStringLiteral("\nOptions:\n");
    for (const CliOption& option : command.options)
        text += helpEntry(optionName(option), option.description);
    text += helpEntry(optionName(kHelpOption), kHelpOption.description);
    text += QStringLiteral("\nThe exit codes are those bendario-cli --help lists.\n");
    return text;
}

QString ToolHelp(const QList<CliCommand>& commands)
{
    QString text = QStringLiteral("Usage: bendario-cli COMMAND [options] [ARGUMENTS]\n"
                                  "Reads bend type library files and text reports; it never writes to them.\n"
                                  "\nCommands:\n");
    for (const CliCommand& command : commands)
        text += helpEntry(command.name, command.summary);
    text += QStringLiteral("\nOptions:\n");
    text += helpEntry(
        QStringLiteral("-h, --help"), QStringLiteral("this text; bendario-cli COMMAND --help describes one command"));
    text += helpEntry(QStringLiteral("--version"), QStringLiteral("the version of bendario-cli"));
    text += QStringLiteral(
        "\nPaths: a path with a drive letter (C:\\KORDEX\\...), a UNC prefix (\\\\server\\share) or any backslash is\n"
        "a path of the suite, found through the drives folder ($KORDEX_DRIVES, else\n"
        "$XDG_DATA_HOME/kordex/drives); any other path is a path of this host, taken as given. Quote\n"
        "backslashes from the shell.\n"
        "\nExit codes:\n");
    text += helpEntry(QStringLiteral("0"), QStringLiteral("done; for check: no problems found"));
    text += helpEntry(QStringLiteral("1"), QStringLiteral("check found problems"));
    text += helpEntry(QStringLiteral("2"),
        QStringLiteral("the command line is wrong (unknown command or option, a missing argument)"));
    text += helpEntry(QStringLiteral("3"), QStringLiteral("an input file is missing or cannot be read"));
    text += helpEntry(QStringLiteral("4"), QStringLiteral("the library holds no bend type of the code asked for"));
    text += helpEntry(QStringLiteral("5"),
        QStringLiteral("the output could not be written: a full disk, a closed standard output, or a reader of "
                       "the output that went away (then nothing is said)"));
    return text;
}
