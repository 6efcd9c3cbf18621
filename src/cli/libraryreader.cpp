#include "cli/libraryreader.h"

#include "editor/bendtypelibrary.h"
#include "util/files.h"

#include <cstring>

namespace {

constexpr qint64 kRecordSize = BendTypeRecord::kSize;
// Whole records a read, small enough to stay in the processor's cache while they are looked at.
constexpr qint64 kBlockRecords = 256;
constexpr qint64 kBlockBytes = kBlockRecords * kRecordSize;
constexpr qint64 kMaxLibraryBytes = static_cast<qint64>(kMaxLibraryRecords) * kRecordSize + (kRecordSize - 1);

} // namespace

LibraryReader::LibraryReader(const CliPath& path, Empty empty)
    : m_path(path)
    , m_empty(empty)
    , m_block(new char[kBlockBytes])
{
    OpenLibraryFile(path, m_file);
    if (!m_file.isSequential() && m_file.size() - m_file.pos() > kMaxLibraryBytes)
        fail(LibraryTooLargeText(m_file.size() - m_file.pos()));
}

LibraryReader::~LibraryReader() = default;

QString LibraryReader::shown() const
{
    return m_path.given == u"-" ? QStringLiteral("standard input") : m_path.shown();
}

void LibraryReader::fail(const QString& reason) const
{
    Fail(kExitUnreadable, QStringLiteral("cannot read %1: %2").arg(shown(), printable(reason)));
}

// Fills the block from the file; false at its end. Bytes short of a whole record stay at the block's start.
bool LibraryReader::fill()
{
    const qint64 kept = m_blockBytes - m_at;
    std::memmove(m_block.get(), m_block.get() + m_at, static_cast<size_t>(kept));
    QString why;
    const qint64 got = ReadUpTo(m_file, m_block.get() + kept, kBlockBytes - kept, &why);
    if (got < 0)
        fail(why);
    m_bytes += got;
    if (m_bytes > kMaxLibraryBytes)
        fail(LibraryTooLargeText(m_bytes));
    m_blockBytes = kept + got;
    m_at = 0;
    return got == kBlockBytes - kept;
}

const char* LibraryReader::next()
{
    if (m_done)
        return nullptr;
    if (m_blockBytes - m_at < kRecordSize && !m_atEnd)
        m_atEnd = !fill();
    if (m_blockBytes - m_at >= kRecordSize) {
        const char* record = m_block.get() + m_at;
        m_at += kRecordSize;
        ++m_record;
        return record;
    }
    // The end: what is left is short of a record.
    m_done = true;
    const qint64 left = m_blockBytes - m_at;
    if (m_record > 0) {
        m_trailing = left;
        return nullptr;
    }
    if (left == 0 && m_empty == Empty::NoRecord)
        return nullptr;
    // 1 to 830 bytes (or none): record 1, the rest of it zero.
    std::memmove(m_block.get(), m_block.get() + m_at, static_cast<size_t>(left));
    std::memset(m_block.get() + left, 0, static_cast<size_t>(kRecordSize - left));
    m_at = 0;
    m_blockBytes = 0;
    m_record = 1;
    return m_block.get();
}
