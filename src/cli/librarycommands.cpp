#include "cli/commands.h"

#include "editor/bendtypelibrary.h"
#include "editor/editingsheet.h"
#include "util/codepage.h"
#include "util/text.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <optional>

namespace {

const QString kTool = QStringLiteral("bendario-cli: ");

// The arguments of one command: its positional arguments and the values of the options it knows.
struct Arguments {
    QStringList positional;
    QMap<QString, QString> options;
};

std::optional<Arguments> parseArguments(const QString& command, const QStringList& args, const QStringList& known,
    qsizetype positionalCount, const QString& usage, CliStreams io)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!optionsEnded && a == u"--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a.startsWith(u"--")) {
            QString name = a;
            std::optional<QString> value;
            if (const qsizetype eq = a.indexOf(u'='); eq > 0) {
                name = a.left(eq);
                value = a.mid(eq + 1);
            }
            if (!known.contains(name)) {
                io.err << kTool << command << ": unknown option " << name << "; usage: " << usage << '\n';
                return std::nullopt;
            }
            if (!value) {
                if (i + 1 >= args.size()) {
                    io.err << kTool << command << ": " << name << " needs a value; usage: " << usage << '\n';
                    return std::nullopt;
                }
                value = args[++i];
            }
            parsed.options.insert(name, *value);
            continue;
        }
        parsed.positional << a;
    }
    if (parsed.positional.size() < positionalCount) {
        io.err << kTool << command << ": missing argument; usage: " << usage << '\n';
        return std::nullopt;
    }
    if (parsed.positional.size() > positionalCount) {
        io.err << kTool << command << ": too many arguments; usage: " << usage << '\n';
        return std::nullopt;
    }
    return parsed;
}

// A file's text on one line: control characters from the file never reach the terminal.
QString printable(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            c = u'?';
    }
    return out;
}

struct LibraryFile {
    BendTypeLibrary library;
    LibraryReadInfo info;
};

// Paths given to the tool are this host's paths, opened as they are.
std::optional<LibraryFile> readLibrary(const QString& command, const QString& path, CliStreams io)
{
    const QString shown = printable(path);
    const QFileInfo fileInfo(path);
    if (!fileInfo.exists()) {
        io.err << kTool << command << ": " << shown << ": no such file\n";
        return std::nullopt;
    }
    if (fileInfo.isDir()) {
        io.err << kTool << command << ": " << shown << ": is a folder, not a library file\n";
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        io.err << kTool << command << ": cannot open " << shown << ": " << file.errorString() << '\n';
        return std::nullopt;
    }
    LibraryFile loaded;
    QString why;
    if (!ReadBendTypeLibrary(file, loaded.library, &why, &loaded.info)) {
        io.err << kTool << command << ": cannot read " << shown << ": " << why << '\n';
        return std::nullopt;
    }
    return loaded;
}

QString jsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"')
            out += QStringLiteral("\\\"");
        else if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    out += u'"';
    return out;
}

QString jsonText(const BendTypeRecord& record, BendField field, int n)
{
    const QString raw = record.text(field, n);
    return QStringLiteral("{\"trimmed\": %1, \"raw\": %2}").arg(jsonString(TrimAll(raw)), jsonString(raw));
}

QString jsonRecord(int number, const BendTypeRecord& record)
{
    QString out = QStringLiteral("{\"record\": %1").arg(number);
    for (const BendFieldLayout& layout : kBendFieldLayouts) {
        out += QStringLiteral(", \"%1\": ").arg(QLatin1StringView(layout.name));
        if (layout.field == BendField::Spare) {
            out += u'"' + QString::fromLatin1(record.spare().toHex()) + u'"';
        } else if (layout.isInteger) {
            QStringList values;
            for (int n = 1; n <= layout.count; ++n)
                values << QString::number(record.bendDirection(n));
            out += u'[' + values.join(QStringLiteral(", ")) + u']';
        } else if (layout.count == 1) {
            out += jsonText(record, layout.field, 1);
        } else {
            QStringList values;
            for (int n = 1; n <= layout.count; ++n)
                values << jsonText(record, layout.field, n);
            out += u'[' + values.join(QStringLiteral(", ")) + u']';
        }
    }
    return out + u'}';
}

// A file that holds no records, or the single all-zero record the editor writes for an empty library.
bool isEmptyLibrary(const LibraryFile& file)
{
    return file.info.bytes == 0 || (file.info.bytes == BendTypeRecord::kSize && file.library[1].isAllZero());
}

} // namespace

int runListCommand(const QStringList& args, CliStreams io)
{
    const auto parsed = parseArguments(QStringLiteral("list"), args, {}, 1, QStringLiteral("list FILE"), io);
    if (!parsed)
        return 2;
    const auto file = readLibrary(QStringLiteral("list"), parsed->positional[0], io);
    if (!file)
        return 2;
    for (int i = 1; i <= file->library.count(); ++i)
        io.out << i << '\t' << printable(TrimAll(file->library[i].typeName())) << '\n';
    return 0;
}

int runShowCommand(const QStringList& args, CliStreams io)
{
    const auto parsed = parseArguments(QStringLiteral("show"), args, {}, 2, QStringLiteral("show FILE CODE"), io);
    if (!parsed)
        return 2;
    const QString& path = parsed->positional[0];
    const QString code = TrimAll(parsed->positional[1]);
    if (IsBlank(code)) {
        io.err << kTool << "show: the bend type code is blank\n";
        return 2;
    }
    const auto file = readLibrary(QStringLiteral("show"), path, io);
    if (!file)
        return 2;
    if (file->library.find(code) == 0) {
        io.err << kTool << "show: " << printable(path) << " holds no bend type " << printable(code) << '\n';
        return 2;
    }
    EditingSheet sheet;
    sheet.savearraytobtx(file->library, code);
    for (int line = 1; line <= 66; ++line) {
        QString text = sheet.line(line);
        while (text.endsWith(u' '))
            text.chop(1);
        io.out << printable(text) << '\n';
    }
    return 0;
}

int runDumpCommand(const QStringList& args, CliStreams io)
{
    const auto parsed = parseArguments(
        QStringLiteral("dump"), args, {QStringLiteral("--code")}, 1, QStringLiteral("dump FILE [--code CODE]"), io);
    if (!parsed)
        return 2;
    const QString& path = parsed->positional[0];
    const std::optional<QString> code = parsed->options.contains(QStringLiteral("--code"))
        ? std::optional<QString>(TrimAll(parsed->options.value(QStringLiteral("--code"))))
        : std::nullopt;
    if (code && IsBlank(*code)) {
        io.err << kTool << "dump: the bend type code is blank\n";
        return 2;
    }
    const auto file = readLibrary(QStringLiteral("dump"), path, io);
    if (!file)
        return 2;
    if (code && file->library.find(*code) == 0) {
        io.err << kTool << "dump: " << printable(path) << " holds no bend type " << printable(*code) << '\n';
        return 2;
    }
    io.out << "[\n";
    bool first = true;
    for (int i = 1; i <= file->library.count(); ++i) {
        if (code && !SameText(file->library[i].typeName(), *code))
            continue;
        if (!first)
            io.out << ",\n";
        first = false;
        io.out << "  " << jsonRecord(i, file->library[i]);
    }
    io.out << "\n]\n";
    return 0;
}

int runCheckCommand(const QStringList& args, CliStreams io)
{
    const auto parsed = parseArguments(QStringLiteral("check"), args, {}, 1, QStringLiteral("check FILE"), io);
    if (!parsed)
        return 2;
    const auto file = readLibrary(QStringLiteral("check"), parsed->positional[0], io);
    if (!file)
        return 2;
    const BendTypeLibrary& library = file->library;
    const int records = file->info.wholeRecords;
    const bool empty = isEmptyLibrary(*file);

    io.out << "records: " << records << (empty ? " (an empty library)" : "") << '\n';
    io.out << "trailing bytes: " << file->info.trailingBytes << '\n';
    int problems = 0;
    const auto problem = [&](const QString& text) {
        io.out << "problem: " << text << '\n';
        ++problems;
    };
    if (file->info.trailingBytes > 0)
        problem(QStringLiteral("%1 bytes after the last whole record are ignored and gone after the next save")
                    .arg(file->info.trailingBytes));

    // Codes in order of first appearance, with every record that holds each.
    QStringList order;
    QMap<QString, QList<int>> holders;
    for (int i = 1; i <= records && !empty; ++i) {
        const QString code = UpperCase1252(TrimAll(library[i].typeName()));
        if (IsBlank(code)) {
            problem(QStringLiteral("record %1 has a blank code").arg(i));
            continue;
        }
        if (!holders.contains(code))
            order << code;
        holders[code] << i;
    }
    for (const QString& code : order) {
        const QList<int>& list = holders[code];
        if (list.size() < 2)
            continue;
        QStringList numbers;
        for (int i : list)
            numbers << QString::number(i);
        problem(
            QStringLiteral("code %1 is held by records %2").arg(printable(code), numbers.join(QStringLiteral(", "))));
    }
    for (int i = 1; i <= records; ++i) {
        for (int n = 1; n <= 9; ++n) {
            const qint16 direction = library[i].bendDirection(n);
            if (direction < 0 || direction > 4)
                problem(QStringLiteral("record %1 (%2) bend direction %3 is %4, outside 0 to 4")
                            .arg(i)
                            .arg(printable(TrimAll(library[i].typeName())))
                            .arg(n)
                            .arg(direction));
        }
    }
    if (problems == 0)
        io.out << "no problems found\n";
    else
        io.out << problems << (problems == 1 ? " problem" : " problems") << " found\n";
    return problems == 0 ? 0 : 1;
}
