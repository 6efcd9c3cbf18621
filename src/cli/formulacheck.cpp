#include "cli/formulacheck.h"

#include "cli/cli.h"
#include "editor/bendtyperecord.h"
#include "editor/recordfindings.h"
#include "util/text.h"

#include <QFile>
#include <QIODevice>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Records a thread takes at a time: large enough that taking one costs nothing, small enough that the
// threads end together.
constexpr int kChunkRecords = 1024;
// Records read at a time when the file cannot be mapped: a few megabytes in memory at most.
constexpr int kReadRecords = 8192;

int ThreadCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

void CheckRecords(const char* data, int first, int last, int firstRecord, QList<LibraryFinding>& out)
{
    for (int i = first; i < last; ++i) {
        const BendTypeRecord record
            = BendTypeRecord::fromBytes(data + static_cast<qsizetype>(i) * BendTypeRecord::kSize);
        const QList<FormulaFinding> found = CheckRecordFormulas(record);
        if (found.isEmpty())
            continue;
        const QString code = TrimAll(record.typeName());
        for (const FormulaFinding& f : found)
            out.append({firstRecord + i, code, f});
    }
}

// The records of `data` checked by several threads, each taking the next chunk; the findings are put
// together in record order.
void CheckInParallel(const char* data, int records, int firstRecord, LibraryFindings& result)
{
    const int chunks = (records + kChunkRecords - 1) / kChunkRecords;
    std::vector<QList<LibraryFinding>> found(static_cast<std::size_t>(chunks));
    std::atomic<int> next{0};
    auto work = [&] {
        for (int c = next++; c < chunks; c = next++)
            CheckRecords(data, c * kChunkRecords, std::min(records, (c + 1) * kChunkRecords), firstRecord,
                found[static_cast<std::size_t>(c)]);
    };
    const int threads = std::min(ThreadCount(), chunks);
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    for (QList<LibraryFinding>& chunk : found) {
        for (const LibraryFinding& f : chunk)
            ++(f.finding.severity == FindingSeverity::Error ? result.errors : result.warnings);
        result.findings.append(std::move(chunk));
    }
}

// Reads up to `records` whole records; a file of 1 to 830 bytes is one record that they start, as the
// editor reads it.
bool ReadRecords(QIODevice& device, int records, bool first, QByteArray& out, QString* error)
{
    out.resize(static_cast<qsizetype>(records) * BendTypeRecord::kSize);
    qint64 got = 0;
    while (got < out.size()) {
        const qint64 n = device.read(out.data() + got, out.size() - got);
        if (n < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (first && got > 0 && got < BendTypeRecord::kSize) {
        std::fill(out.data() + got, out.data() + BendTypeRecord::kSize, '\0');
        got = BendTypeRecord::kSize;
    }
    out.resize(got - got % BendTypeRecord::kSize);
    return true;
}

} // namespace

bool CheckLibraryFormulas(QIODevice& device, LibraryFindings& result, QString* error)
{
    // A file mapped whole lets every thread read its records at once, with no copy.
    if (auto* file = qobject_cast<QFile*>(&device)) {
        const qint64 size = file->size();
        if (size >= BendTypeRecord::kSize && size / BendTypeRecord::kSize <= std::numeric_limits<int>::max()) {
            if (uchar* mapped = file->map(0, size)) {
                CheckInParallel(
                    reinterpret_cast<const char*>(mapped), static_cast<int>(size / BendTypeRecord::kSize), 1, result);
                file->unmap(mapped);
                return true;
            }
        }
    }
    QByteArray buffer;
    int nextRecord = 1;
    for (bool first = true;; first = false) {
        if (!ReadRecords(device, kReadRecords, first, buffer, error))
            return false;
        const int count = static_cast<int>(buffer.size() / BendTypeRecord::kSize);
        if (count > 0)
            CheckInParallel(buffer.constData(), count, nextRecord, result);
        nextRecord += count;
        if (count < kReadRecords)
            return true;
    }
}

QString FindingText(const LibraryFinding& f)
{
    return QStringLiteral("%1 line %2 col %3: %4: %5")
        .arg(printable(f.code))
        .arg(f.finding.line)
        .arg(f.finding.column)
        .arg(SeverityName(f.finding.severity), printable(f.finding.message));
}

QJsonArray FindingsJson(const QList<LibraryFinding>& findings)
{
    QJsonArray out;
    for (const LibraryFinding& f : findings)
        out.append(QJsonObject{{QStringLiteral("code"), f.code}, {QStringLiteral("record"), f.record},
            {QStringLiteral("line"), f.finding.line}, {QStringLiteral("column"), f.finding.column},
            {QStringLiteral("severity"), SeverityName(f.finding.severity)},
            {QStringLiteral("message"), f.finding.message}});
    return out;
}
