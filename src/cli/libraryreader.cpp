#include "cli/libraryreader.h"
#include "library/libraryfileshape.h"

#include "library/bendtypelibrary.h"
#include "util/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kRecordSize = BendTypeRecord::kSize;
// Whole records a read, small enough to stay in the processor's cache while they are looked at.
constexpr qint64 kBlockRecords = 256;
constexpr qint64 kBlockBytes = kBlockRecords * kRecordSize;

// A window of mapped records: large enough that mapping costs little, small enough to stay well within the
// memory budget.
constexpr qint64 kWindowRecords = 10'000;
// Parts of a search side by side, each of at least this many records: the page faults of a mapping, not
// its memory, set the pace, and they go on side by side.
constexpr qint64 kMostThreads = 8;
constexpr qint64 kPartRecords = 10'000;
// Each part releases what it has read a window at a time: all parts together hold a window or two.
constexpr qint64 kPartWindowRecords = 2'000;

#ifdef Q_OS_LINUX
// A file cut short by another program while it is mapped gives SIGBUS on the pages past its new end. The
// handler puts zeros there so that the read goes on, and says so; the reader then fails.
std::atomic<bool> g_cutShort{false};
struct sigaction g_previousBus;

void onBus(int signal, siginfo_t* info, void* context)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    void* at = reinterpret_cast<void*>(reinterpret_cast<quintptr>(info->si_addr) & ~quintptr(page - 1));
    if (info->si_code == BUS_ADRERR
        && ::mmap(at, static_cast<size_t>(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
            != MAP_FAILED) {
        g_cutShort = true;
        return;
    }
    ::sigaction(signal, &g_previousBus, nullptr);
    ::raise(signal);
    (void)context;
}

void guardAgainstCutShort()
{
    static const bool installed = [] {
        struct sigaction action { };
        action.sa_sigaction = onBus;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &g_previousBus) == 0;
    }();
    (void)installed;
}
#endif

} // namespace

LibraryReader::LibraryReader(const CliPath& path, Empty empty)
    : m_path(path)
    , m_empty(empty)
    , m_block(new char[kBlockBytes])
{
    OpenLibraryFile(path, m_file);
    if (!m_file.isSequential() && m_file.size() - m_file.pos() > LibraryFileShape::kMaxBytes)
        fail(LibraryTooLargeText(m_file.size() - m_file.pos()));
#ifdef Q_OS_LINUX
    if (!m_file.isSequential() && m_file.pos() == 0 && m_file.size() >= kRecordSize) {
        guardAgainstCutShort();
        m_mapped = true;
        m_size = m_file.size();
    }
#endif
}

LibraryReader::~LibraryReader()
{
    unmap();
}

void LibraryReader::unmap()
{
#ifdef Q_OS_LINUX
    if (m_map)
        ::munmap(m_map, static_cast<size_t>(m_mapLength));
#endif
    m_map = nullptr;
    m_records = nullptr;
    m_recordsLeft = 0;
}

// Maps the next window of whole records; false when none is left.
bool LibraryReader::mapNext()
{
    unmap();
    const qint64 whole = m_size / kRecordSize * kRecordSize;
    if (m_mapAt >= whole)
        return false;
#ifdef Q_OS_LINUX
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    const qint64 length = std::min(kWindowRecords * kRecordSize, whole - m_mapAt);
    const qint64 start = m_mapAt / page * page;
    m_mapLength = m_mapAt + length - start;
    // Not populated up front: a fault maps the pages around it in one go, which costs less.
    void* map = ::mmap(
        nullptr, static_cast<size_t>(m_mapLength), PROT_READ, MAP_PRIVATE, m_file.handle(), static_cast<off_t>(start));
    if (map == MAP_FAILED)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_map = map;
    m_records = static_cast<const char*>(map) + (m_mapAt - start);
    m_recordsLeft = length / kRecordSize;
    m_mapAt += length;
    return true;
#else
    return false;
#endif
}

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
    if (m_bytes > LibraryFileShape::kMaxBytes)
        fail(LibraryTooLargeText(m_bytes));
    m_blockBytes = kept + got;
    m_at = 0;
    return got == kBlockBytes - kept;
}

std::vector<std::pair<int, BendTypeRecord>> LibraryReader::recordsWithKey(TypeNameKey key)
{
    std::vector<std::pair<int, BendTypeRecord>> found;
    const TypeNameKeyMatcher matcher(key);
    const qint64 records = m_size / kRecordSize;
    const int threads = m_mapped
        ? static_cast<int>(std::clamp<qint64>(
            std::min<qint64>(std::thread::hardware_concurrency(), records / kPartRecords), 1, kMostThreads))
        : 1;
    if (threads == 1 || m_record > 0) {
        while (const char* record = next()) {
            if (matcher.matches(record))
                found.emplace_back(m_record, BendTypeRecord::fromBytes(record));
        }
        return found;
    }
#ifdef Q_OS_LINUX
    // One mapping of the whole file, and each part drops the pages behind it: no mapping call per window,
    // which would hold up the other parts' page faults. A page two parts share may be dropped while the
    // other still reads it; it is then read again.
    const qint64 length = records * kRecordSize;
    void* map = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_PRIVATE, m_file.handle(), 0);
    if (map == MAP_FAILED)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    const char* mapped = static_cast<const char*>(map);
    // The parts' finds, in part order, are in file order.
    std::vector<std::vector<std::pair<int, BendTypeRecord>>> parts(static_cast<std::size_t>(threads));
    const auto search = [&](int part) {
        const qint64 from = records * part / threads;
        const qint64 to = records * (part + 1) / threads;
        const qint64 page = ::sysconf(_SC_PAGESIZE);
        qint64 kept = from * kRecordSize / page * page; // the first byte not yet dropped
        for (qint64 at = from; at < to; at += kPartWindowRecords) {
            const qint64 count = std::min(kPartWindowRecords, to - at);
            const char* first = mapped + at * kRecordSize;
            for (qint64 i = 0; i < count; ++i) {
                const char* record = first + i * kRecordSize;
#if defined(__GNUC__)
                __builtin_prefetch(record + 8 * kRecordSize);
#endif
                if (matcher.matches(record))
                    parts[static_cast<std::size_t>(part)].emplace_back(
                        static_cast<int>(at + i + 1), BendTypeRecord::fromBytes(record));
            }
            const qint64 read = (at + count) * kRecordSize / page * page;
            if (read > kept) {
                ::madvise(const_cast<char*>(mapped) + kept, static_cast<size_t>(read - kept), MADV_DONTNEED);
                kept = read;
            }
        }
    };
    std::vector<std::thread> workers;
    for (int part = 1; part < threads; ++part)
        workers.emplace_back(search, part);
    search(0);
    for (std::thread& worker : workers)
        worker.join();
    ::munmap(map, static_cast<size_t>(length));
    if (g_cutShort)
        fail(QStringLiteral("the file was cut short while it was read"));
    for (auto& part : parts)
        found.insert(found.end(), part.begin(), part.end());
    m_done = true;
    m_record = static_cast<int>(records);
    m_bytes = m_size;
    m_trailing = m_size % kRecordSize;
#endif
    return found;
}

const char* LibraryReader::next()
{
    if (m_done)
        return nullptr;
    if (m_mapped) {
#ifdef Q_OS_LINUX
        if (g_cutShort)
            fail(QStringLiteral("the file was cut short while it was read"));
#endif
        if (m_recordsLeft == 0 && !mapNext()) {
            unmap();
            m_done = true;
            m_bytes = m_size;
            m_trailing = m_size % kRecordSize;
            return nullptr;
        }
        --m_recordsLeft;
        ++m_record;
        const char* record = m_records;
        m_records += kRecordSize;
        return record;
    }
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
