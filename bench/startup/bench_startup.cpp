// Start-up to the first paint of the main window, offscreen, each start a process of its own: the editor
// (its whole run, as bendario runs it) on the demo installation against a bare Qt window holding a 100 x 2
// table (startup_barewindow, a program of its own), and on 100,000 bend types of distinct codes against
// the demo's 5. The peak resident memory of the large start over the small one is set against the library
// file's size.
//
// For the editor the benchmark runs itself as the child ("--child editor"); the child reports the first
// paint of a window, with its peak memory, on standard output and ends there.
#include "app/bendarioapp.h"
#include "common/firstpaint.h"
#include "common/libraries.h"
#include "common/paired.h"
#include "common/process.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

int RunChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaint watcher;
    app.installEventFilter(&watcher);
    return RunBendario(app);
}

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

class Installations {
public:
    Installations()
    {
        CopyTree(QStringLiteral(BENDARIO_DEMO), demo());
        CopyTree(QStringLiteral(BENDARIO_DEMO), large());
        BenchLibraries::Write(large() + QStringLiteral("/c/KORDEX/DATA/BENDING/BENDARIO.DAT"), kLarge);
    }
    QString demo() const { return m_dir.filePath(QStringLiteral("demo")); }
    QString large() const { return m_dir.filePath(QStringLiteral("large")); }
    static constexpr int kLarge = 100'000;

private:
    QTemporaryDir m_dir;
};

Child::Result Start(benchmark::State& state, const char* kind, const QString& drives)
{
    // The runtime folder is in memory, as the user's runtime folder is.
    QTemporaryDir runtime(QStringLiteral("/dev/shm/bench_startup-XXXXXX"));
    const QStringList command = std::strcmp(kind, "editor") == 0
        ? QStringList{Child::Self(), QStringLiteral("--child"), QStringLiteral("editor")}
        : QStringList{QStringLiteral(BARE_WINDOW)};
    const Child::Result r = Child::Run(command,
        {QStringLiteral("KORDEX_DRIVES=") + drives, QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path(),
            QStringLiteral("QT_QPA_PLATFORM=offscreen")},
        true);
    Child::Result result = r;
    if (std::sscanf(r.firstLine.c_str(), "painted %ld", &result.peakKb) != 1)
        state.SkipWithError("the child did not paint");
    return result;
}

void BM_StartupDemo(benchmark::State& state)
{
    const Installations setup;
    Paired::Run(
        state, "start-up to first paint, demo installation / bare Qt window with a 100x2 table", 1.3,
        [&] { return Start(state, "editor", setup.demo()).seconds; },
        [&] { return Start(state, "bare", setup.demo()).seconds; });
}

void BM_StartupLarge(benchmark::State& state)
{
    const Installations setup;
    std::vector<double> large;
    std::vector<double> small;
    Paired::Run(
        state, "start-up to first paint, 100,000 bend types / 5 bend types", 2.0,
        [&] {
            const Child::Result r = Start(state, "editor", setup.large());
            large.push_back(double(r.peakKb));
            return r.seconds;
        },
        [&] {
            const Child::Result r = Start(state, "editor", setup.demo());
            small.push_back(double(r.peakKb));
            return r.seconds;
        });
    const double fileKb = double(Installations::kLarge) * 831 / 1024;
    const double extra = Paired::Median(large) - Paired::Median(small);
    state.counters["peak_MB_100000"] = Paired::Median(large) / 1024;
    state.counters["peak_MB_5"] = Paired::Median(small) / 1024;
    Paired::Record("peak memory, 100,000 bend types less 5 bend types / the file's size", extra / fileKb, 1.5);
}

BENCHMARK(BM_StartupDemo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK(BM_StartupLarge)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);
    QCoreApplication app(argc, argv);
    if (const int rc = Paired::RunBenchmarks(argc, argv))
        return rc;
    Paired::PrintSummary();
    return 0;
}
