#include "library/bendtypelibrary.h"

#include "library/librarybackup.h"
#include "library/librarymerge.h"
#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "state/programsettings.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/inparts.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr qint64 kStreamChunk = 1 << 20;

QString endedEarlyText(qint64 done, qint64 length)
{
    return QStringLiteral("the file ended after %1 of %2 bytes").arg(done).arg(length);
}

// Reads exactly `length` bytes; a device that ends early or fails gives the reason.
bool readFully(QIODevice& device, char* to, qint64 length, QString* error)
{
    const qint64 got = ReadUpTo(device, to, length, error);
    if (got >= 0 && got < length && error)
        *error = endedEarlyText(got, length);
    return got == length;
}

#ifdef Q_OS_UNIX
// A large file read in parts side by side, each by position: most of a large read is the system
// clearing fresh memory and copying into it, and several cores do that faster than one. Only for a file
// with a descriptor; anything else, or a file too small to gain, goes through readFully.
constexpr qint64 kPartedReadAtLeast = 8 << 20;
constexpr qint64 kReadBlock = 2 << 20;

// Called on a reading thread for the records [first, end) (0-based) once their bytes are all in; each
// record at most once, and a record split between two parts never.
using WholeRecords = std::function<void(qint64 first, qint64 end)>;

bool readInParts(QFileDevice& file, char* to, qint64 length, QString* error, const WholeRecords& whole)
{
    const int fd = file.handle();
    const qint64 start = file.pos();
    const int blocks = static_cast<int>((length + kReadBlock - 1) / kReadBlock);
    std::atomic<int> failure{0}; // errno of the first failure; -1: the file ended early
    std::atomic<qint64> endedAt{-1};
    RunInParts(0, blocks - 1, 4, [&](int fromBlock, int toBlock) {
        const qint64 from = fromBlock * kReadBlock;
        const qint64 to_ = std::min(length, (toBlock + 1) * kReadBlock);
        qint64 done = from;
        qint64 nextRecord = (from + BendTypeRecord::kSize - 1) / BendTypeRecord::kSize;
        while (done < to_ && failure.load(std::memory_order_relaxed) == 0) {
            // A block at a time, so that the records are handed on while their bytes are in the cache.
            const qint64 want = std::min(to_ - done, kReadBlock);
            const ssize_t got = ::pread(fd, to + done, static_cast<std::size_t>(want), start + done);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                int none = 0;
                failure.compare_exchange_strong(none, errno);
                return;
            }
            if (got == 0) {
                int none = 0;
                if (failure.compare_exchange_strong(none, -1))
                    endedAt.store(done);
                return;
            }
            done += got;
            if (const qint64 end = done / BendTypeRecord::kSize; whole && end > nextRecord) {
                whole(nextRecord, end);
                nextRecord = end;
            }
        }
    });
    if (const int why = failure.load(); why != 0) {
        if (error) {
            *error = why > 0 ? QString::fromLocal8Bit(std::strerror(why)) : endedEarlyText(endedAt.load(), length);
        }
        return false;
    }
    // As a plain read would leave it.
    return file.seek(start + length);
}
#endif

// A sequential device's bytes up to its end, at most one more than a library may hold.
bool readStream(QIODevice& device, QByteArray& bytes, QString* error)
{
    for (;;) {
        const qint64 room = std::min(kStreamChunk, LibraryFileShape::kMaxBytes + 1 - bytes.size());
        if (room <= 0)
            return true;
        const qsizetype before = bytes.size();
        bytes.resize(before + room);
        const qint64 got = device.read(bytes.data() + before, room);
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        bytes.resize(before + got);
        if (got == 0)
            return true;
    }
}

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(HostPaths::toHost(a)).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(HostPaths::toHost(b)).canonicalFilePath();
}

// A large library is read into memory the system has not handed out yet, starting on a large page: it
// faults in a few dozen steps rather than one per 4 KB page, and the system copies the file's pages into
// it page on page, which runs about three times as fast as into memory that starts a few bytes off.
constexpr std::size_t kLargePage = 2u << 20;
constexpr std::size_t kLargeLibraryBytes = 4 * kLargePage;

void adviseLargePages(void* block, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    if (bytes < kLargeLibraryBytes)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLargePage - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(block);
    Q_UNUSED(bytes);
#endif
}

// At most once a day: the first load on a day after the file last changed keeps the library as it stood
// before that day's first save. A file dated in the future is not copied. The date that decides is the
// open file's, so that what is copied is the file whose date was read.
std::optional<LibraryBackup> dueBackup(
    const QString& file, const QString& host, const ProgramSettings& settings, const Clock& clock, QString& failure)
{
    const auto due = [&](const QDateTime& modified) {
        return modified.isValid() && DayBoundariesBetween(modified, clock.now()) > 0;
    };
    if (!due(QFileInfo(host).lastModified()))
        return std::nullopt;
    auto source = std::make_unique<QFile>(host);
    if (!RetryFor(settings.FileRetryMillis, [&] { return source->open(QIODevice::ReadOnly); })) {
        failure = BackupFailureText(file, FileErrorText(QStringLiteral("read"), file, source->errorString()));
        return std::nullopt;
    }
    // A save elsewhere may have replaced the file since it was dated by its name.
    if (!due(source->fileTime(QFileDevice::FileModificationTime)))
        return std::nullopt;
    return LibraryBackup{file, LibraryBackupPath(file), std::move(source), settings.FileRetryMillis};
}

} // namespace

BendTypeLibrary::BendTypeLibrary(int count)
{
    // calloc: fresh pages from the system are zero already, so a library about to be read into is not
    // filled twice.
    m_count = std::max(count, 1);
    const std::size_t bytes = static_cast<std::size_t>(m_count) * sizeof(BendTypeRecord);
    const std::size_t slack = bytes >= kLargeLibraryBytes ? kLargePage : 0;
    m_block = std::calloc(bytes + slack, 1);
    if (!m_block)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(m_block);
    m_records = reinterpret_cast<BendTypeRecord*>(slack ? (at + slack - 1) & ~(slack - 1) : at);
    m_capacity = m_count;
    adviseLargePages(m_records, bytes);
}

BendTypeLibrary::BendTypeLibrary(const BendTypeLibrary& other)
    : m_index(other.m_index)
    , m_indexStale(other.m_indexStale)
{
    m_records = static_cast<BendTypeRecord*>(std::malloc(static_cast<std::size_t>(other.byteSize())));
    if (!m_records)
        throw std::bad_alloc();
    m_block = m_records;
    std::memcpy(m_records, other.m_records, static_cast<std::size_t>(other.byteSize()));
    m_count = other.m_count;
    m_capacity = other.m_count;
}

BendTypeLibrary::BendTypeLibrary(BendTypeLibrary&& other) noexcept
    : m_records(std::exchange(other.m_records, nullptr))
    , m_block(std::exchange(other.m_block, nullptr))
    , m_count(std::exchange(other.m_count, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_index(std::move(other.m_index))
    , m_indexStale(std::exchange(other.m_indexStale, true))
{
    // A moved-from library still holds one blank record.
    other = BendTypeLibrary();
}

BendTypeLibrary& BendTypeLibrary::operator=(const BendTypeLibrary& other)
{
    if (this != &other)
        *this = BendTypeLibrary(other);
    return *this;
}

BendTypeLibrary& BendTypeLibrary::operator=(BendTypeLibrary&& other) noexcept
{
    if (this == &other)
        return *this;
    std::swap(m_records, other.m_records);
    std::swap(m_block, other.m_block);
    std::swap(m_count, other.m_count);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_index, other.m_index);
    std::swap(m_indexStale, other.m_indexStale);
    return *this;
}

BendTypeLibrary::~BendTypeLibrary()
{
    release();
}

void BendTypeLibrary::release() noexcept
{
    std::free(m_block);
    m_block = nullptr;
    m_records = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void BendTypeLibrary::reserve(int capacity)
{
    if (capacity <= m_capacity)
        return;
    const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(BendTypeRecord);
    if (m_block == m_records) {
        auto* grown = static_cast<BendTypeRecord*>(std::realloc(m_records, bytes));
        if (!grown)
            throw std::bad_alloc();
        m_records = grown;
        m_block = grown;
    } else {
        // Inside its block at an offset, which a reallocation would not keep.
        auto* grown = static_cast<BendTypeRecord*>(std::malloc(bytes));
        if (!grown)
            throw std::bad_alloc();
        std::memcpy(static_cast<void*>(grown), m_records, static_cast<std::size_t>(m_count) * sizeof(BendTypeRecord));
        std::free(m_block);
        m_records = grown;
        m_block = grown;
    }
    m_capacity = capacity;
}

void BendTypeLibrary::resize(int count)
{
    count = std::max(count, 1);
    if (count > m_count) {
        reserve(count);
        std::memset(static_cast<void*>(m_records + m_count), 0,
            static_cast<std::size_t>(count - m_count) * sizeof(BendTypeRecord));
    }
    m_count = count;
    m_indexStale = true;
}

void BendTypeLibrary::append(const BendTypeRecord& given)
{
    // The record may be one of ours, which growing the block would move away.
    const BendTypeRecord record = given;
    if (m_count == m_capacity)
        reserve(std::max(m_capacity + m_capacity / 2, m_capacity + 1));
    std::memcpy(static_cast<void*>(m_records + m_count), &record, sizeof(BendTypeRecord));
    ++m_count;
    if (!m_indexStale) {
        const std::uint64_t entry
            = static_cast<std::uint64_t>(record.typeNameKey()) << 32 | static_cast<std::uint32_t>(m_count);
        m_index.insert(std::upper_bound(m_index.begin(), m_index.end(), entry), entry);
    }
}

void BendTypeLibrary::replace(int i, const BendTypeRecord& record)
{
    if (i < 1 || i > m_count)
        return;
    const TypeNameKey before = m_records[i - 1].typeNameKey();
    m_records[i - 1] = record;
    const TypeNameKey after = record.typeNameKey();
    if (m_indexStale || before == after)
        return;
    const std::uint64_t old = static_cast<std::uint64_t>(before) << 32 | static_cast<std::uint32_t>(i);
    m_index.erase(std::lower_bound(m_index.begin(), m_index.end(), old));
    const std::uint64_t entry = static_cast<std::uint64_t>(after) << 32 | static_cast<std::uint32_t>(i);
    m_index.insert(std::upper_bound(m_index.begin(), m_index.end(), entry), entry);
}

void BendTypeLibrary::setTypeName(int i, const QString& code)
{
    if (i < 1 || i > m_count)
        return;
    BendTypeRecord record = m_records[i - 1];
    record.setTypeName(code);
    replace(i, record);
}

void BendTypeLibrary::remove(int i)
{
    if (i < 1 || i > m_count)
        return;
    if (m_count == 1) {
        replace(1, BendTypeRecord());
        return;
    }
    std::memmove(static_cast<void*>(m_records + (i - 1)), m_records + i,
        static_cast<std::size_t>(m_count - i) * sizeof(BendTypeRecord));
    --m_count;
    if (m_indexStale)
        return;
    // Every record after i moves down by one; the order of the entries stays.
    const auto gone = static_cast<std::uint32_t>(i);
    auto out = m_index.begin();
    for (std::uint64_t entry : m_index) {
        const auto number = static_cast<std::uint32_t>(entry);
        if (number == gone)
            continue;
        *out++ = number > gone ? entry - 1 : entry;
    }
    m_index.erase(out, m_index.end());
}

void BendTypeLibrary::rebuildCodeIndex() const
{
    m_index.resize(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i)
        m_index[static_cast<std::size_t>(i)]
            = static_cast<std::uint64_t>(m_records[i].typeNameKey()) << 32 | static_cast<std::uint32_t>(i + 1);
    std::sort(m_index.begin(), m_index.end());
    m_indexStale = false;
}

std::pair<const std::uint64_t*, const std::uint64_t*> BendTypeLibrary::entriesOf(TypeNameKey key) const
{
    if (m_indexStale)
        rebuildCodeIndex();
    const std::uint64_t low = static_cast<std::uint64_t>(key) << 32;
    const std::uint64_t high = low | 0xFFFFFFFFu;
    const auto from = std::lower_bound(m_index.begin(), m_index.end(), low);
    const auto to = std::upper_bound(from, m_index.end(), high);
    return {m_index.data() + (from - m_index.begin()), m_index.data() + (to - m_index.begin())};
}

std::vector<int> BendTypeLibrary::recordsWithCode(TypeNameKey key) const
{
    const auto [from, to] = entriesOf(key);
    std::vector<int> records;
    records.reserve(static_cast<std::size_t>(to - from));
    for (const std::uint64_t* e = from; e != to; ++e)
        records.push_back(static_cast<int>(static_cast<std::uint32_t>(*e)));
    return records;
}

std::vector<int> BendTypeLibrary::recordsWithCode(const QString& code) const
{
    const std::optional<TypeNameKey> key = TypeNameKeyOfText(code);
    return key ? recordsWithCode(*key) : std::vector<int>();
}

int BendTypeLibrary::find(const QString& code) const
{
    const std::optional<TypeNameKey> key = TypeNameKeyOfText(code);
    if (!key)
        return 0;
    const auto [from, to] = entriesOf(*key);
    return from == to ? 0 : static_cast<int>(static_cast<std::uint32_t>(*from));
}

bool operator==(const BendTypeLibrary& a, const BendTypeLibrary& b)
{
    return a.m_count == b.m_count && std::memcmp(a.m_records, b.m_records, static_cast<std::size_t>(a.byteSize())) == 0;
}

bool ReadBendTypeLibrary(
    QIODevice& device, BendTypeLibrary& library, QString* error, LibraryReadInfo* info, LibraryPrints* prints)
{
    if (!device.isOpen() || !device.isReadable()) {
        if (error)
            *error = QStringLiteral("the file is not open for reading");
        return false;
    }
    QByteArray streamed;
    qint64 total = 0;
    if (device.isSequential()) {
        if (!readStream(device, streamed, error))
            return false;
        total = streamed.size();
    } else {
        total = std::max<qint64>(device.size() - device.pos(), 0);
    }
    const LibraryFileShape shape(total);
    if (shape.tooLarge()) {
        if (error)
            *error = LibraryTooLargeText(total);
        return false;
    }
    const qint64 used = shape.usedBytes();
    BendTypeLibrary read(static_cast<int>(shape.libraryRecords()));
    // Which records the reading threads printed; each thread writes only its own.
    std::vector<unsigned char> printed;
    LibraryPrints readPrints;
    if (device.isSequential()) {
        std::memcpy(read.data(), streamed.constData(), static_cast<std::size_t>(used));
    } else {
        bool ok = false;
#ifdef Q_OS_UNIX
        auto* file = qobject_cast<QFileDevice*>(&device);
        if (file && file->handle() >= 0 && used >= kPartedReadAtLeast) {
            WholeRecords whole;
            if (prints) {
                readPrints.resize(static_cast<std::size_t>(read.count()));
                printed.assign(readPrints.size(), 0);
                whole = [&](qint64 first, qint64 end) {
                    const BendTypeLibrary& records = read;
                    for (qint64 i = first; i < end; ++i) {
                        const auto k = static_cast<std::size_t>(i);
                        readPrints[k] = PrintOf(records[static_cast<int>(i) + 1]);
                        printed[k] = 1;
                    }
                };
            }
            ok = readInParts(*file, read.data(), used, error, whole);
        } else
#endif
            ok = readFully(device, read.data(), used, error);
        if (!ok)
            return false;
    }
    if (prints) {
        if (printed.empty()) {
            readPrints = PrintsOf(read);
        } else {
            // The records split between two parts, and any after the last whole one.
            const BendTypeLibrary& records = read;
            for (std::size_t k = 0; k < printed.size(); ++k) {
                if (!printed[k])
                    readPrints[k] = PrintOf(records[static_cast<int>(k) + 1]);
            }
        }
        *prints = std::move(readPrints);
    }
    library = std::move(read);
    if (info) {
        info->bytes = total;
        info->wholeRecords = static_cast<int>(shape.wholeRecords);
        info->trailingBytes = shape.trailingBytes;
    }
    return true;
}

bool WriteBendTypeLibrary(QIODevice& device, const BendTypeLibrary& library, QString* error)
{
    const qint64 length = library.byteSize();
    qint64 done = 0;
    while (done < length) {
        const qint64 put = device.write(library.data() + done, length - done);
        if (put <= 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        done += put;
    }
    // A file keeps the end of what it is given in its buffer, and a failure to write that out is not
    // reported by committing a save file: flush here so that a full disk shows as a failed write.
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush()) {
        if (error)
            *error = file->errorString();
        return false;
    }
    return true;
}

QString StandardLibraryPath(const ProgramSettings& settings)
{
    return settings.DataDrive + QStringLiteral("\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
}

QString LibraryFilePath(const QString& path, const ProgramSettings& settings)
{
    return UpperCase1252(TrimAll(IsBlank(path) ? StandardLibraryPath(settings) : path));
}

QString LibraryBackupPath(const QString& libraryPath)
{
    return ReplaceAll(UpperCase1252(libraryPath), QStringLiteral(".DAT"), QString()) + QStringLiteral(".BAK");
}

bool LoadBendTypeLibrary(BendTypeLibrary& library, const QString& path, const ProgramSettings& settings,
    const Clock& clock, QString* error, QString* warning, std::optional<LibraryBackup>* deferredBackup,
    LibraryPrints* prints)
{
    const QString file = LibraryFilePath(path, settings);
    QStringList warnings;
    const auto finish = [&](bool ok, const QString& why) {
        if (!ok && error)
            *error = FileErrorText(QStringLiteral("read"), file, why);
        if (warning)
            *warning = warnings.join(u' ');
        return ok;
    };

    if (!FileExists(file)) {
        library = BendTypeLibrary();
        if (prints)
            *prints = PrintsOf(library);
        return finish(true, QString());
    }
    // Before any backup or local copy: those would copy a device without end, or every byte of a huge file.
    const QString host = HostPaths::toHost(file);
    if (IsPipeOrDevice(host))
        return finish(false, PipeOrDeviceReason());
    if (const qint64 size = QFileInfo(host).size(); LibraryFileShape(size).tooLarge())
        return finish(false, LibraryTooLargeText(size));

    QString backupFailure;
    if (std::optional<LibraryBackup> due = dueBackup(file, host, settings, clock, backupFailure)) {
        if (deferredBackup)
            *deferredBackup = std::move(due);
        else if (const QString failed = MakeLibraryBackup(*due); !failed.isEmpty())
            warnings << failed;
    } else if (!backupFailure.isEmpty()) {
        warnings << backupFailure;
    }

    // A local copy folder that holds the library itself would have its copy deleted after reading: the
    // library would be gone.
    // The local copy folder may lie on the share, one for every workstation: each process copies to a
    // name of its own, so that no load reads, or deletes, another one's copy.
    const QString localName = QStringLiteral("%1.%2-%3")
                                  .arg(UpperCase1252(FileNamePart(file)), QSysInfo::machineHostName())
                                  .arg(QCoreApplication::applicationPid());
    ProgramSettings readSettings = settings;
    if (readSettings.UseLocalCopy) {
        const QString local = TrimAll(settings.LocalCopyFolder + localName);
        if (sameFile(local, file))
            readSettings.UseLocalCopy = false;
    }

    QFile device;
    QString localPath;
    QString why;
    if (!OpenSharedForRead(readSettings.sharedRead(), localPath, file, device, &why, localName)) {
        if (error)
            *error = why;
        if (warning)
            *warning = warnings.join(u' ');
        return false;
    }
    BendTypeLibrary loaded;
    LibraryPrints loadedPrints;
    bool ok = false;
    if (LibraryFileShape(device.size()).tooLarge()) {
        why = LibraryTooLargeText(device.size());
    } else {
        ok = RetryFor(settings.FileRetryMillis, [&] {
            return device.seek(0)
                && ReadBendTypeLibrary(device, loaded, &why, nullptr, prints ? &loadedPrints : nullptr);
        });
    }
    device.close();

    if (readSettings.UseLocalCopy && !localPath.isEmpty()) {
        QString deleteWhy;
        if (!RetryFor(settings.FileRetryMillis, [&] { return DeleteFileRetry(localPath, &deleteWhy); }))
            warnings << deleteWhy;
    }
    if (ok) {
        library = std::move(loaded);
        if (prints)
            *prints = std::move(loadedPrints);
    }
    return finish(ok, why);
}

bool WriteLibraryFile(const QString& path, const BendTypeLibrary& library,
    const std::function<bool(QString*)>& beforeCommit, QString* error)
{
    return SaveAtomically(path, library.data(), library.byteSize(), beforeCommit, error);
}
