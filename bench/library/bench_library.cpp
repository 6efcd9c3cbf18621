// The library file's load, save and daily backup, each paired with what the file system alone costs for
// the same bytes: a plain read into a fresh buffer, a copy of the file into fresh huge pages by as many
// threads as the load uses (the limit of getting the bytes into new memory), dd to /dev/null, a plain
// write+fdatasync+rename, and the system's cp (with sync for a save and for the backup's durable copy).
// 100,000 records of distinct codes make an 83 MB file.
#include "common/libraries.h"
#include "common/paired.h"
#include "common/process.h"
#include "library/bendtypelibrary.h"
#include "library/librarybackup.h"
#include "library/sharedlibrary.h"
#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "state/programsettings.h"
#include "util/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const QString kLibrary = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
const QString kBackup = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.BAK");

// A drives folder with a library of `records` bend types, dated now so that no backup is taken.
class Installation {
public:
    explicit Installation(int records)
    {
        HostPaths::setDrivesFolder(m_dir.path());
        QDir(m_dir.path()).mkpath(QStringLiteral("c/KORDEX/DATA/BENDING"));
        m_settings.DataDrive = QStringLiteral("C:");
        BenchLibraries::Write(path(), records);
        m_bytes = static_cast<qint64>(records) * BendTypeRecord::kSize;
    }
    ~Installation() { HostPaths::setDrivesFolder(QString()); }

    QString folder() const { return m_dir.path() + QStringLiteral("/c/KORDEX/DATA/BENDING/"); }
    QString path() const { return folder() + QStringLiteral("BENDARIO.DAT"); }
    const ProgramSettings& settings() const { return m_settings; }
    qint64 bytes() const { return m_bytes; }

    // Dates the library a day back, so that the next load takes the day's backup.
    void ageByADay() const
    {
        const struct timeval times[2] = {{std::time(nullptr) - 86400 * 2, 0}, {std::time(nullptr) - 86400 * 2, 0}};
        ::utimes(path().toLocal8Bit().constData(), times);
    }

private:
    QTemporaryDir m_dir;
    ProgramSettings m_settings;
    qint64 m_bytes = 0;
};

QString Label(const char* what, benchmark::State& state)
{
    return QStringLiteral("%1, %2 records").arg(QLatin1StringView(what)).arg(state.range(0));
}

std::string S(const QString& s)
{
    return s.toStdString();
}

// open, read into a fresh buffer as large as the file, close.
void RawRead(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    struct stat st { };
    ::fstat(fd, &st);
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(st.st_size)));
    for (off_t done = 0; done < st.st_size;) {
        const ssize_t got = ::read(fd, buffer + done, static_cast<std::size_t>(st.st_size - done));
        if (got <= 0)
            break;
        done += got;
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
}

// open, copy the file into fresh memory backed by huge pages, in blocks of 2 MiB shared out among four
// threads, close: the bytes in new memory as fast as this machine takes them there. False when it did
// not copy the whole file.
bool HugePageCopy(const QString& path)
{
    constexpr std::size_t kHuge = 2 << 20;
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    struct stat st { };
    ::fstat(fd, &st);
    const auto length = static_cast<std::size_t>(st.st_size);
    const std::size_t mapped = (length + 2 * kHuge - 1) / kHuge * kHuge;
    void* region = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The first whole huge page of the region.
    char* buffer = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(region) + kHuge - 1) / kHuge * kHuge);
    ::madvise(buffer, mapped - kHuge, MADV_HUGEPAGE);
    const std::size_t blocks = (length + kHuge - 1) / kHuge;
    constexpr std::size_t kThreads = 4;
    std::atomic<std::size_t> copied{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([=, &copied] {
            for (std::size_t b = blocks * t / kThreads; b < blocks * (t + 1) / kThreads; ++b) {
                const std::size_t from = b * kHuge;
                const std::size_t to = std::min(length, from + kHuge);
                for (std::size_t done = from; done < to;) {
                    const ssize_t got = ::pread(fd, buffer + done, to - done, static_cast<off_t>(done));
                    if (got <= 0)
                        break;
                    done += static_cast<std::size_t>(got);
                    copied += static_cast<std::size_t>(got);
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    ::close(fd);
    benchmark::DoNotOptimize(buffer);
    ::munmap(region, mapped);
    return copied == length;
}

// A temporary file beside the target, written in one call, synced, renamed over the target.
void RawAtomicWrite(const QString& path, const char* data, qint64 length)
{
    const QByteArray temp = (path + QStringLiteral(".raw")).toLocal8Bit();
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    for (qint64 done = 0; done < length;) {
        const ssize_t put = ::write(fd, data + done, static_cast<std::size_t>(length - done));
        if (put <= 0)
            break;
        done += put;
    }
    ::fdatasync(fd);
    ::close(fd);
    ::rename(temp.constData(), path.toLocal8Bit().constData());
}

BendTypeLibrary Loaded(const Installation& setup)
{
    BendTypeLibrary library;
    if (!LoadBendTypeLibrary(library, QString(), setup.settings(), SystemClock()))
        qFatal("load failed");
    return library;
}

void BM_Load(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const SystemClock clock;
    Paired::Run(
        state, S(Label("load", state) + QStringLiteral(" / read of the file")), state.range(0) >= 100'000 ? 1.2 : 0,
        [&] {
            return Paired::Timed([&] {
                BendTypeLibrary library;
                if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock))
                    state.SkipWithError("load failed");
                benchmark::DoNotOptimize(library.data());
            });
        },
        [&] { return Paired::Timed([&] { RawRead(setup.path()); }); });
}

void LoadOnce(benchmark::State& state, const Installation& setup, const Clock& clock)
{
    BendTypeLibrary library;
    if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock))
        state.SkipWithError("load failed");
    benchmark::DoNotOptimize(library.data());
}

void BM_LoadAgainstHugePages(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const SystemClock clock;
    Paired::Run(
        state, S(Label("load", state) + QStringLiteral(" / copy of the file into fresh huge pages, 4 threads")),
        state.range(0) >= 100'000 ? 1.5 : 0, [&] { return Paired::Timed([&] { LoadOnce(state, setup, clock); }); },
        [&] {
            return Paired::Timed([&] {
                if (!HugePageCopy(setup.path()))
                    state.SkipWithError("the copy into huge pages fell short");
            });
        });
}

void BM_LoadAgainstDd(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const SystemClock clock;
    const QString input = QStringLiteral("if=") + setup.path();
    Paired::Run(
        state, S(Label("load", state) + QStringLiteral(" / dd of=/dev/null bs=1M")), 0,
        [&] { return Paired::Timed([&] { LoadOnce(state, setup, clock); }); },
        [&] {
            return Paired::Timed([&] {
                if (Child::Run({QStringLiteral("/bin/dd"), input, QStringLiteral("of=/dev/null"),
                                   QStringLiteral("bs=1M"), QStringLiteral("status=none")})
                        .status
                    != 0)
                    state.SkipWithError("dd failed");
            });
        });
}

// The save the editor runs, with its lock and merge check (nothing changed elsewhere).
void BM_Save(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    BendTypeLibrary library = Loaded(setup);
    SharedLibraryFile shared;
    shared.setBase(library);
    Paired::Run(
        state, S(Label("shared save", state) + QStringLiteral(" / write+fdatasync+rename")), 0,
        [&] {
            return Paired::Timed([&] {
                if (!shared
                         .save(library, setup.settings(),
                             [](const MergeConflict&, const QString&) { return MergeChoice::Mine; })
                         .saved)
                    state.SkipWithError("save failed");
            });
        },
        [&] { return Paired::Timed([&] { RawAtomicWrite(setup.path(), library.data(), library.byteSize()); }); });
}

void LoadAndSave(benchmark::State& state, const Installation& setup)
{
    const SystemClock clock;
    BendTypeLibrary library;
    if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock)
        || !WriteLibraryFile(StandardLibraryPath(setup.settings()), library))
        state.SkipWithError("load or write failed");
}

// A load, then the library written atomically without the lock and merge of the editor's save.
void BM_LoadAndSave(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const QString copy = setup.folder() + QStringLiteral("COPY.DAT");
    Paired::Run(
        state, S(Label("load+plain write", state) + QStringLiteral(" / cp A B && sync B")),
        state.range(0) >= 100'000 ? 1.3 : 0, [&] { return Paired::Timed([&] { LoadAndSave(state, setup); }); },
        [&] {
            return Paired::Timed([&] {
                if (Child::Run({QStringLiteral("/bin/cp"), setup.path(), copy}).status != 0
                    || Child::Run({QStringLiteral("/bin/sync"), copy}).status != 0)
                    state.SkipWithError("cp or sync failed");
            });
        });
}

// The editor's round trip: load, then the save with its lock and merge check (nothing changed elsewhere),
// against cp && sync.
void BM_LoadAndSharedSave(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const QString copy = setup.folder() + QStringLiteral("COPY.DAT");
    const SystemClock clock;
    Paired::Run(
        state, S(Label("load+shared save", state) + QStringLiteral(" / cp A B && sync B")),
        state.range(0) >= 100'000 ? 1.3 : 0,
        [&] {
            return Paired::Timed([&] {
                BendTypeLibrary library;
                SharedLibraryFile shared;
                if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock))
                    state.SkipWithError("load failed");
                shared.setBase(library);
                const SharedSaveResult saved = shared.save(
                    library, setup.settings(), [](const MergeConflict&, const QString&) { return MergeChoice::Mine; });
                if (!saved.saved)
                    state.SkipWithError("shared save failed");
            });
        },
        [&] {
            return Paired::Timed([&] {
                if (Child::Run({QStringLiteral("/bin/cp"), setup.path(), copy}).status != 0
                    || Child::Run({QStringLiteral("/bin/sync"), copy}).status != 0)
                    state.SkipWithError("cp or sync failed");
            });
        });
}

void BM_LoadAndSaveRaw(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    Paired::Run(
        state, S(Label("load+plain write", state) + QStringLiteral(" / read, write+fdatasync+rename")), 0,
        [&] { return Paired::Timed([&] { LoadAndSave(state, setup); }); },
        [&] {
            return Paired::Timed([&] {
                QFile in(setup.path());
                in.open(QIODevice::ReadOnly);
                const QByteArray bytes = in.readAll();
                in.close();
                RawAtomicWrite(setup.path(), bytes.constData(), bytes.size());
            });
        });
}

// A load of the library, dated as it is.
void LaterLoad(benchmark::State& state, const Installation& setup, const Clock& clock)
{
    BendTypeLibrary library;
    if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock))
        state.SkipWithError("load failed");
}

// The first load of a day as the editor makes it, timed until it returns: the backup handed to the worker,
// whose copy the load does not wait for. The backup is then waited for outside the time, so that the next
// step does not share the disk with it.
double FirstLoadSeconds(benchmark::State& state, const Installation& setup, const Clock& clock)
{
    setup.ageByADay();
    BackgroundBackups backups;
    bool failed = false;
    const double seconds = Paired::Timed([&] {
        BendTypeLibrary library;
        std::optional<LibraryBackup> backup;
        if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock, nullptr, nullptr, &backup) || !backup)
            state.SkipWithError("load failed or found no backup due");
        else
            backups.start(std::move(*backup), [&](const QString&) { failed = true; });
    });
    if (!backups.wait(60'000) || failed)
        state.SkipWithError("backup failed");
    ::utimes(setup.path().toLocal8Bit().constData(), nullptr);
    return seconds;
}

// What the daily backup makes the load wait: the first load of a day less a later load, against cp of
// the same file.
void BM_DailyBackup(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const QString copy = setup.folder() + QStringLiteral("COPY.DAT");
    const SystemClock clock;
    Paired::Run(
        state, S(Label("daily backup, the load's wait", state) + QStringLiteral(" / cp")),
        state.range(0) >= 100'000 ? 1.2 : 0,
        [&] {
            const double first = FirstLoadSeconds(state, setup, clock);
            // A first load that happens to beat the later one waited for nothing.
            return std::max(first - Paired::Timed([&] { LaterLoad(state, setup, clock); }), 0.0);
        },
        [&] {
            return Paired::Timed([&] {
                if (Child::Run({QStringLiteral("/bin/cp"), setup.path(), copy}).status != 0)
                    state.SkipWithError("cp failed");
            });
        });
}

// The backup the worker makes, against cp && sync: it is durable before it replaces the old one.
void BM_DailyBackupSynced(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const QString copy = setup.folder() + QStringLiteral("COPY.DAT");
    const SystemClock clock;
    Paired::Run(
        state, S(Label("daily backup, the durable copy", state) + QStringLiteral(" / cp A B && sync B")), 0,
        [&] {
            setup.ageByADay();
            BendTypeLibrary library;
            std::optional<LibraryBackup> backup;
            if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock, nullptr, nullptr, &backup)
                || !backup) {
                state.SkipWithError("load failed or found no backup due");
                return 0.0;
            }
            return Paired::Timed([&] {
                if (!MakeLibraryBackup(*backup).isEmpty())
                    state.SkipWithError("backup failed");
            });
        },
        [&] {
            return Paired::Timed([&] {
                if (Child::Run({QStringLiteral("/bin/cp"), setup.path(), copy}).status != 0
                    || Child::Run({QStringLiteral("/bin/sync"), copy}).status != 0)
                    state.SkipWithError("cp or sync failed");
            });
        });
}

// The first load of a day, its backup handed to the worker, against a later load.
void BM_FirstLoadOfTheDay(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const SystemClock clock;
    Paired::Run(
        state, S(Label("first load of the day", state) + QStringLiteral(" / a later load")),
        state.range(0) >= 100'000 ? 1.2 : 0, [&] { return FirstLoadSeconds(state, setup, clock); },
        [&] { return Paired::Timed([&] { LaterLoad(state, setup, clock); }); });
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
}

BENCHMARK(BM_Load)->Apply(Sizes);
BENCHMARK(BM_LoadAgainstHugePages)->Apply(Sizes);
BENCHMARK(BM_LoadAgainstDd)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_LoadAndSave)->Apply(Sizes);
BENCHMARK(BM_LoadAndSharedSave)->Apply(Sizes);
BENCHMARK(BM_LoadAndSaveRaw)->Apply(Sizes);
BENCHMARK(BM_DailyBackup)->Apply(Sizes);
BENCHMARK(BM_DailyBackupSynced)->Apply(Sizes);
BENCHMARK(BM_FirstLoadOfTheDay)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const int rc = Paired::RunBenchmarks(argc, argv))
        return rc;
    Paired::PrintSummary();
    return 0;
}
