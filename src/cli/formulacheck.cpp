#include "cli/formulacheck.h"

#include "cli/cli.h"
#include "editor/recordfindings.h"
#include "library/bendtyperecord.h"
#include "util/text.h"

#include <QThreadPool>

#include <algorithm>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Records a thread takes at a time: large enough that taking one costs nothing, small enough that the
// threads end together.
constexpr int kChunkRecords = 256;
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

} // namespace

LibraryFormulaCheck::LibraryFormulaCheck()
{
    // The pool's threads stay for the whole check: each keeps the formulas it found sound, and most
    // records of a library repeat those of others.
    m_pool.setMaxThreadCount(ThreadCount());
    m_pool.setExpiryTimeout(-1);
    for (QByteArray& block : m_blocks)
        block.resize(static_cast<qsizetype>(kReadRecords) * BendTypeRecord::kSize);
}

LibraryFormulaCheck::~LibraryFormulaCheck()
{
    m_pool.waitForDone();
}

void LibraryFormulaCheck::add(const char* record, int number)
{
    if (m_held == 0)
        m_firstHeld = number;
    std::copy_n(record, BendTypeRecord::kSize,
        m_blocks[m_filling].data() + static_cast<qsizetype>(m_held) * BendTypeRecord::kSize);
    if (++m_held == kReadRecords)
        startBlock();
}

// The block being filled goes to the pool's threads, a chunk each, while the next one is filled; the one
// before it must be done first, its findings taken in record order.
void LibraryFormulaCheck::startBlock()
{
    collect();
    if (m_held == 0)
        return;
    const char* data = m_blocks[m_filling].constData();
    const int records = m_held;
    const int firstRecord = m_firstHeld;
    const int chunks = (records + kChunkRecords - 1) / kChunkRecords;
    m_found.assign(static_cast<std::size_t>(chunks), {});
    for (int c = 0; c < chunks; ++c) {
        QList<LibraryFinding>* out = &m_found[static_cast<std::size_t>(c)];
        m_pool.start([this, data, records, firstRecord, c, out] {
            CheckRecords(data, c * kChunkRecords, std::min(records, (c + 1) * kChunkRecords), firstRecord, *out);
            m_chunksDone.release();
        });
    }
    m_chunksStarted = chunks;
    m_filling = 1 - m_filling;
    m_held = 0;
}

void LibraryFormulaCheck::collect()
{
    // Not the pool's waitForDone: that ends its threads, and with them what each has learned.
    m_chunksDone.acquire(std::exchange(m_chunksStarted, 0));
    for (QList<LibraryFinding>& chunk : m_found) {
        for (const LibraryFinding& f : chunk)
            ++(f.finding.severity == FindingSeverity::Error ? m_result.errors : m_result.warnings);
        m_result.findings.append(std::move(chunk));
    }
    m_found.clear();
}

LibraryFindings LibraryFormulaCheck::finish()
{
    startBlock();
    collect();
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
