// The input is what a user gives the import command: a count of answers in its first byte, that many
// answers to the replace question and the typed path, each ended by a line feed (UTF-8), then the bytes of
// a merge file. The merge file lies at A:\BENDARIO.DAT (dated before today, so that its daily backup is
// made); the library merged into holds the first half of its records, so that codes meet. The merge must
// agree with the rule it follows, worked out here record by record, and no file step may leave the drives.

#include "editor/librarycommands.h"
#include "fuzzsupport.h"
#include "library/bendtypelibrary.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/text.h"

#include <QBuffer>
#include <QDateTime>
#include <QStringList>

namespace {

using LibraryCommands::MergeCounts;

// The merge as the rule reads: for each record with a code, the first record of the library (as it has
// grown) with the same code is asked about; a new code fills a blank first record or is appended.
MergeCounts mergeByTheRule(BendTypeLibrary& into, const BendTypeLibrary& from, const QStringList& answers)
{
    MergeCounts counts;
    QString answer;
    int next = 0;
    for (int k = 1; k <= from.count(); ++k) {
        const BendTypeRecord& r = from[k];
        if (IsBlank(r.typeName()))
            continue;
        int j = 0;
        for (int i = 1; i <= into.count() && j == 0; ++i) {
            if (SameText(into[i].typeName(), r.typeName()))
                j = i;
        }
        if (j == 0) {
            ++counts.added;
            if (IsBlank(into[1].typeName()))
                into[1] = r;
            else
                into.append(r);
            continue;
        }
        if (answer != u"A") {
            answer.clear();
            do {
                const QString typed = next < answers.size() ? answers[next++] : QString();
                answer = UpperCase1252(typed).left(1);
                if (answer.isEmpty()) {
                    counts.cancelled = true;
                    return counts;
                }
            } while (answer != u"A" && answer != u"Y" && answer != u"N");
        }
        if (answer != u"N") {
            ++counts.replaced;
            into[j] = r;
        }
    }
    return counts;
}

// The next line of the input, without its line feed; the rest of the input stays.
QString takeLine(QByteArray& rest)
{
    const qsizetype end = rest.indexOf('\n');
    const QByteArray line = end < 0 ? rest : rest.left(end);
    rest = end < 0 ? QByteArray() : rest.mid(end + 1);
    return QString::fromUtf8(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzArea& area = FuzzArea::get();
    QByteArray rest = QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    QStringList answers;
    for (int i = 0; i < (data[0] & 15); ++i)
        answers << takeLine(rest);
    const QString typed = takeLine(rest);
    const QByteArray mergeBytes = rest;

    const QString mergeHost = area.drives() + QStringLiteral("/a/BENDARIO.DAT");
    FuzzArea::write(mergeHost, mergeBytes);
    {
        QFile f(mergeHost);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime(QDate(2026, 6, 1), QTime(9, 0)), QFileDevice::FileModificationTime);
    }

    FuzzProgram fuzz;
    ProgramSettings& settings = fuzz.program.settings;
    settings.UseLocalCopy = (data[0] & 16) != 0;
    settings.LocalCopyFolder = QStringLiteral("C:\\KORDEX\\SYSTEM\\misc\\");

    // The path as the command makes it; a merge file it does not find is read from the input instead.
    const QString path = LibraryCommands::NormalisedPath(typed);
    BendTypeLibrary merged;
    QString error;
    bool loaded = false;
    if (!path.isEmpty() && FileExists(path))
        loaded = LoadBendTypeLibrary(merged, path, settings, fuzz.program.clock, &error);
    if (!loaded) {
        QBuffer buffer;
        buffer.setData(mergeBytes);
        buffer.open(QIODevice::ReadOnly);
        FUZZ_CHECK(ReadBendTypeLibrary(buffer, merged, &error));
    }
    area.checkOutsideUntouched();

    BendTypeLibrary into;
    {
        const int half = merged.count() / 2;
        QBuffer buffer;
        buffer.setData(QByteArray(merged.data(), qsizetype(half) * BendTypeRecord::kSize));
        buffer.open(QIODevice::ReadOnly);
        FUZZ_CHECK(ReadBendTypeLibrary(buffer, into, &error));
    }
    BendTypeLibrary expected = into;
    const MergeCounts rule = mergeByTheRule(expected, merged, answers);

    int asked = 0;
    const MergeCounts counts = LibraryCommands::MergeBendTypes(into, merged, [&](const QString& code) {
        // The question names the code with NULs and blanks stripped once, as the list shows no code blank.
        FUZZ_CHECK(!code.isEmpty());
        return asked < answers.size() ? answers[asked++] : (++asked, QString());
    });
    FUZZ_CHECK(asked <= answers.size() + 1);
    FUZZ_CHECK(counts.added == rule.added && counts.replaced == rule.replaced && counts.cancelled == rule.cancelled);
    FUZZ_CHECK(into == expected);
    FUZZ_CHECK(!LibraryCommands::MergeSummaryText(path, counts).isEmpty());
    return 0;
}
