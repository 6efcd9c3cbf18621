#include "cli/formulacheck.h"

#include "cli/cli.h"
#include "editor/bendtyperecord.h"
#include "editor/recordfindings.h"
#include "util/text.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Records a thread takes at a time: large enough that taking one costs nothing, small enough that the
// threads end together.
constexpr int kChunkRecords = 1024;
// Records held at a time: a few megabytes in memory at most.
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

} // namespace

LibraryFormulaCheck::LibraryFormulaCheck()
    : m_block(static_cast<qsizetype>(kReadRecords) * BendTypeRecord::kSize, Qt::Uninitialized)
{
}

void LibraryFormulaCheck::add(const char* record, int number)
{
    if (m_held == 0)
        m_firstHeld = number;
    std::copy_n(record, BendTypeRecord::kSize, m_block.data() + static_cast<qsizetype>(m_held) * BendTypeRecord::kSize);
    if (++m_held == kReadRecords)
        checkBlock();
}

void LibraryFormulaCheck::checkBlock()
{
    if (m_held > 0)
        CheckInParallel(m_block.constData(), m_held, m_firstHeld, m_result);
    m_held = 0;
}

LibraryFindings LibraryFormulaCheck::finish()
{
    checkBlock();
    return std::exchange(m_result, {});
}

QString FindingText(const LibraryFinding& f)
{
    return QStringLiteral("%1 line %2 col %3: %4: %5")
        .arg(printable(f.code))
        .arg(f.finding.line)
        .arg(f.finding.column)
        .arg(SeverityName(f.finding.severity), printable(f.finding.message));
}
