// Start-up to the window mapped and to its first paint, each start a process of its own, offscreen and
// under Xvfb with the openbox window manager: the editor (its whole run, as bendario runs it) on the demo
// installation against a bare Qt window holding a 100 x 2 table (startup_barewindow, a program of its own),
// and on 100,000 bend types of distinct codes against the demo's 5. The peak resident memory of the large
// start over the small one is set against the library file's size.
//
// For the editor the benchmark runs itself as the child ("--child editor"); each child reports the moment
// its window is mapped and its first paint, with its peak memory, on standard output and ends there.
#include "app/bendarioapp.h"
#include "common/firstpaint.h"
#include "common/libraries.h"
#include "common/paired.h"
#include "common/process.h"
#include "common/xsession.h"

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
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The platform the children run on: offscreen, or the X session's display.
QStringList PlatformEnv(const XSession* x)
{
    if (!x)
        return {QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    return {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + x->display(),
        QStringLiteral("WAYLAND_DISPLAY=")};
}

struct Start {
    double mapped = 0; // seconds from the spawn
    double painted = 0;
    long peakKb = 0;
};

Start StartOnce(benchmark::State& state, const char* kind, const QString& drives, const XSession* x)
{
    // The runtime folder is in memory, as the user's runtime folder is.
    QTemporaryDir runtime(QStringLiteral("/dev/shm/bench_startup-XXXXXX"));
    const QStringList command = std::strcmp(kind, "editor") == 0
        ? QStringList{Child::Self(), QStringLiteral("--child"), QStringLiteral("editor")}
        : QStringList{QStringLiteral(BARE_WINDOW)};
    const Child::Result r = Child::Run(command,
        QStringList{QStringLiteral("KORDEX_DRIVES=") + drives, QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()}
            + PlatformEnv(x),
        true);
    Start start;
    for (const Child::Line& line : r.lines) {
        if (line.text == "mapped")
            start.mapped = line.seconds;
        else if (std::sscanf(line.text.c_str(), "painted %ld", &start.peakKb) == 1)
            start.painted = line.seconds;
    }
    if (start.mapped == 0 || start.painted == 0)
        state.SkipWithError("the child did not map and paint its window");
    return start;
}

// The paired runs of two starts, timed to the first paint; the time to the window mapped is set against
// its anchor's from the same runs.
void RunStarts(benchmark::State& state, const std::string& what, double mappedTarget, double paintedTarget,
    const std::function<Start()>& program, const std::function<Start()>& anchor,
    std::vector<double>* programPeaks = nullptr, std::vector<double>* anchorPeaks = nullptr)
{
    std::vector<double> programMapped;
    std::vector<double> anchorMapped;
    Paired::Run(
        state, "start-up to first paint, " + what, paintedTarget,
        [&] {
            const Start s = program();
            programMapped.push_back(s.mapped);
            if (programPeaks)
                programPeaks->push_back(double(s.peakKb));
            return s.painted;
        },
        [&] {
            const Start s = anchor();
            anchorMapped.push_back(s.mapped);
            if (anchorPeaks)
                anchorPeaks->push_back(double(s.peakKb));
            return s.painted;
        });
    const double mapped = Paired::Median(programMapped);
    const double anchorMedian = Paired::Median(anchorMapped);
    state.counters["program_mapped_ms"] = mapped * 1e3;
    state.counters["anchor_mapped_ms"] = anchorMedian * 1e3;
    Paired::Record("start-up to window mapped, " + what, anchorMedian > 0 ? mapped / anchorMedian : 0, mappedTarget);
}

// Under X the benchmark starts its own Xvfb and openbox; without them it says so and is skipped.
bool Session(benchmark::State& state, bool underX, std::optional<XSession>& x)
{
    if (!underX)
        return true;
    x.emplace();
    if (x->ready())
        return true;
    state.SkipWithError(x->error().toStdString().c_str());
    return false;
}

const char* PlatformName(bool underX)
{
    return underX ? "Xvfb with openbox" : "offscreen";
}

void BM_StartupDemo(benchmark::State& state, bool underX)
{
    const Installations setup;
    std::optional<XSession> x;
    if (!Session(state, underX, x))
        return;
    const XSession* display = x ? &*x : nullptr;
    RunStarts(
        state, std::string(PlatformName(underX)) + ", demo installation / bare Qt window with a 100x2 table", 1.1, 1.2,
        [&] { return StartOnce(state, "editor", setup.demo(), display); },
        [&] { return StartOnce(state, "bare", setup.demo(), display); });
}

void BM_StartupLarge(benchmark::State& state, bool underX)
{
    const Installations setup;
    std::optional<XSession> x;
    if (!Session(state, underX, x))
        return;
    const XSession* display = x ? &*x : nullptr;
    std::vector<double> large;
    std::vector<double> small;
    RunStarts(
        state, std::string(PlatformName(underX)) + ", 100,000 bend types / the same editor on 5 bend types", 1.5, 1.5,
        [&] { return StartOnce(state, "editor", setup.large(), display); },
        [&] { return StartOnce(state, "editor", setup.demo(), display); }, &large, &small);
    if (underX)
        return;
    const double fileKb = double(Installations::kLarge) * 831 / 1024;
    const double extra = Paired::Median(large) - Paired::Median(small);
    state.counters["peak_MB_100000"] = Paired::Median(large) / 1024;
    state.counters["peak_MB_5"] = Paired::Median(small) / 1024;
    Paired::Record("peak memory, 100,000 bend types less 5 bend types / the library file's size", extra / fileKb, 1.5);
}

BENCHMARK_CAPTURE(BM_StartupDemo, offscreen, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK_CAPTURE(BM_StartupDemo, xvfb_openbox, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK_CAPTURE(BM_StartupLarge, offscreen, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);
BENCHMARK_CAPTURE(BM_StartupLarge, xvfb_openbox, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(31);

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
