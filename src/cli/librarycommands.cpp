#include "cli/commands.h"

#include "cli/formulacheck.h"

#include "editor/bendtypelibrary.h"
#include "editor/editingsheet.h"
#include "editor/libraryscan.h"
#include "util/codepage.h"
#include "util/text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <optional>

namespace {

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

void writeJson(QTextStream& out, const QJsonDocument& document)
{
    out << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

struct Problem {
    int record = 0; // 0 when the problem is not one record's
    QString text;
};

// What check reports of a library as the editor reads it.
struct CheckResult {
    int records = 0; // records the editor reads from the file
    qint64 trailingBytes = 0; // bytes after the last whole record, which the editor ignores
    bool shortFile = false; // 1 to 830 bytes: they fill the start of record 1
    bool empty = false;
    QList<Problem> problems;
};

// From one pass over the file through a small buffer: the library is never held whole.
CheckResult checkLibrary(const LibraryScan& scan)
{
    CheckResult result;
    result.shortFile = scan.bytes > 0 && scan.bytes < BendTypeRecord::kSize;
    result.records = scan.records;
    result.trailingBytes = result.shortFile ? 0 : scan.trailingBytes;
    // No records, or a single all-zero record as the editor writes for an empty library.
    result.empty = scan.bytes == 0 || (scan.bytes <= BendTypeRecord::kSize && scan.firstRecordAllZero);
    const auto problem = [&](int record, const QString& text) { result.problems.append({record, text}); };
    if (result.shortFile)
        problem(1,
            QStringLiteral("the file holds %1 bytes, less than one record of %2: the editor reads them as the start "
                           "of record 1, the rest of it zero, and the next save writes that record whole")
                .arg(scan.bytes)
                .arg(BendTypeRecord::kSize));
    if (result.trailingBytes > 0)
        problem(0,
            QStringLiteral("%1 bytes after the last whole record are ignored and gone after the next save")
                .arg(result.trailingBytes));
    if (!result.empty) {
        for (const int i : scan.blankCodes)
            problem(i, QStringLiteral("record %1 has a blank code").arg(i));
        // Duplicates in order of their first record, found on the codes' raw bytes.
        for (const LibraryScan::Duplicate& duplicate : scan.duplicates) {
            QStringList numbers;
            for (const int i : duplicate.records)
                numbers << QString::number(i);
            problem(duplicate.records[1],
                QStringLiteral("code %1 is held by records %2")
                    .arg(printable(duplicate.code), numbers.join(QStringLiteral(", "))));
        }
    }
    for (const LibraryScan::BadDirection& bad : scan.badDirections)
        problem(bad.record,
            QStringLiteral("record %1 (%2) bend direction %3 is %4, outside 0 to 4")
                .arg(bad.record)
                .arg(printable(TrimAll(bad.code)))
                .arg(bad.element)
                .arg(bad.value));
    return result;
}

} // namespace

int RunList(const ListRequest& request, CliStreams io)
{
    const LibraryFile file = ReadLibraryFile(request.library);
    if (request.json) {
        QJsonArray records;
        for (int i = 1; i <= file.library.count(); ++i)
            records.append(QJsonObject{
                {QStringLiteral("record"), i}, {QStringLiteral("code"), TrimAll(file.library[i].typeName())}});
        writeJson(io.out, QJsonDocument(records));
        return kExitDone;
    }
    for (int i = 1; i <= file.library.count(); ++i)
        io.out << i << '\t' << printable(TrimAll(file.library[i].typeName())) << '\n';
    return kExitDone;
}

int RunShow(const ShowRequest& request, CliStreams io)
{
    const LibraryFile file = ReadLibraryFile(request.library);
    const int record = FindBendType(file, request.code);
    EditingSheet sheet;
    sheet.savearraytobtx(file.library, request.code);
    QJsonArray lines;
    for (int line = 1; line <= 66; ++line) {
        QString text = sheet.line(line);
        while (text.endsWith(u' '))
            text.chop(1);
        if (!request.json) {
            io.out << printable(text) << '\n';
            continue;
        }
        lines.append(QJsonObject{{QStringLiteral("line"), line},
            {QStringLiteral("prompt"), TrimAll(text.left(EditingSheet::kPartWidth))},
            {QStringLiteral("value"), TrimAll(text.mid(EditingSheet::kPartWidth))}});
    }
    if (request.json)
        writeJson(io.out,
            QJsonDocument(QJsonObject{{QStringLiteral("record"), record},
                {QStringLiteral("code"), TrimAll(file.library[record].typeName())}, {QStringLiteral("lines"), lines}}));
    return kExitDone;
}

int RunDump(const DumpRequest& request, CliStreams io)
{
    const LibraryFile file = ReadLibraryFile(request.library);
    if (request.code)
        FindBendType(file, *request.code);
    io.out << "[\n";
    bool first = true;
    for (int i = 1; i <= file.library.count(); ++i) {
        if (request.code && !SameText(file.library[i].typeName(), *request.code))
            continue;
        if (!first)
            io.out << ",\n";
        first = false;
        io.out << "  " << jsonRecord(i, file.library[i]);
    }
    io.out << "\n]\n";
    return kExitDone;
}

int RunCheck(const CheckRequest& request, CliStreams io)
{
    QFile file;
    OpenLibraryFile(request.library, file);
    LibraryScan scan;
    QString why;
    if (!ScanBendTypeLibrary(file, scan, &why))
        Fail(kExitUnreadable, QStringLiteral("cannot read %1: %2").arg(request.library.shown(), printable(why)));
    const CheckResult result = checkLibrary(scan);
    LibraryFindings formulas;
    if (request.formulas && !(file.seek(0) && CheckLibraryFormulas(file, formulas, &why)))
        Fail(kExitUnreadable, QStringLiteral("cannot read %1: %2").arg(request.library.shown(), printable(why)));
    const int formulaProblems = formulas.errors + (request.strict ? formulas.warnings : 0);
    const int exit = result.problems.isEmpty() && formulaProblems == 0 ? kExitDone : kExitProblems;
    if (request.json) {
        QJsonArray problems;
        for (const Problem& p : result.problems) {
            QJsonObject problem{{QStringLiteral("text"), p.text}};
            if (p.record > 0)
                problem.insert(QStringLiteral("record"), p.record);
            problems.append(problem);
        }
        QJsonObject object{{QStringLiteral("file"), request.library.given}, {QStringLiteral("bytes"), scan.bytes},
            {QStringLiteral("records"), result.records}, {QStringLiteral("trailingBytes"), result.trailingBytes},
            {QStringLiteral("empty"), result.empty}, {QStringLiteral("problems"), problems}};
        if (request.formulas)
            object.insert(QStringLiteral("findings"), FindingsJson(formulas.findings));
        writeJson(io.out, QJsonDocument(object));
        return exit;
    }
    io.out << "records: " << result.records << (result.empty ? " (an empty library)" : "") << '\n';
    io.out << "trailing bytes: " << result.trailingBytes << '\n';
    for (const Problem& p : result.problems)
        io.out << "problem: " << p.text << '\n';
    for (const LibraryFinding& f : formulas.findings)
        io.out << FindingText(f) << '\n';
    const qsizetype count = result.problems.size() + formulaProblems;
    if (count == 0)
        io.out << "no problems found\n";
    else
        io.out << count << (count == 1 ? " problem" : " problems") << " found\n";
    if (request.formulas && !request.strict && formulas.warnings > 0)
        io.out << formulas.warnings << (formulas.warnings == 1 ? " formula warning" : " formula warnings")
               << " (not counted as problems without --strict)\n";
    return exit;
}
