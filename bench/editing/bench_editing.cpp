// One grid edit (the change handler after a typed entry: tidy-up, grid to sheet, sheet to record) and the
// list's refill, on a main window over a library of N bend types against the same window over 5. Both
// windows are started as the program starts, on installations of their own, and stay open side by side.
#include "common/libraries.h"
#include "common/paired.h"
#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "state/program.h"
#include "state/programsettings.h"
#include "state/searchwindowopener.h"
#include "widgets/modalrunner.h"
#include "widgets/singleinstance.h"
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Answers at once with what the caller passed in, so that no dialog waits for a user in the middle
// of a run. The using line keeps the base class's other message overloads visible, which the
// override would hide.
class Answers : public UserDialogs {
public:
    using UserDialogs::message;
    DialogAnswer message(const QString&, const QString&, DialogButtons, DialogIcon, DialogAnswer answer) override
    {
        return answer;
    }
    QString input(const QString&, const QString&, const QString& defaultText) override { return defaultText; }
    void beep() override { }
};

// Hands back a default-made result without opening a window.
class NoSearch : public SearchWindowOpener {
public:
    SearchResult open(const SearchRequest&) override { return {}; }
};

// A main window started on an installation of `records` bend types, editing the first code.
class Editor {
public:
    explicit Editor(int records)
    {
        const QString root = m_dir.path();
        QDir().mkpath(root + QStringLiteral("/c/KORDEX/SYSTEM"));
        QDir().mkpath(root + QStringLiteral("/c/KORDEX/DATA/BENDING"));
        QFile::copy(QStringLiteral(BENDARIO_DEMO "/c/KORDEX/SYSTEM/PARMS.TXT"),
            root + QStringLiteral("/c/KORDEX/SYSTEM/PARMS.TXT"));
        // QFile::copy takes over the source's permissions, so a read-only demo file would give a
        // read-only copy.
        QFile::setPermissions(
            root + QStringLiteral("/c/KORDEX/SYSTEM/PARMS.TXT"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        BenchLibraries::Write(root + QStringLiteral("/c/KORDEX/DATA/BENDING/BENDARIO.DAT"), records);
        // A static setting, not one of this window's own: it has to point at this root before
        // Form_Load runs.
        HostPaths::setDrivesFolder(root);
        m_window = std::make_unique<frmBendario>(m_program, m_modal, m_search);
        // Several editors are open at once in this process under the same instance name, so each
        // one passes a lock folder of its own.
        m_instance = std::make_unique<SingleInstance>(QStringLiteral("bendario"), m_lock.path());
        if (!m_window->Form_Load(*m_instance))
            std::abort();
        m_window->show();
        QApplication::processEvents();
        auto* list = m_window->findChild<BendTypeList*>(QStringLiteral("List1"));
        list->setCurrentRow(0);
        m_window->List1_Click();
        m_grid = m_window->findChild<SpreadGrid*>(QStringLiteral("vaSpread1"));
        QApplication::processEvents();
    }

    // Rows 8 (a bend deduct, rewritten to radians) and 2, as a user would type them.
    void edit(int n)
    {
        // The text changes on every visit to a row. For n = 0, 1, 2, 3 the edits are row 2
        // "ab=90", row 8 "ab=90", row 2 "bc=45", row 8 "bc=45", and then the cycle starts again.
        const int row = n % 2 ? 8 : 2;
        m_grid->setText(2, row, n % 4 < 2 ? QStringLiteral("ab=90") : QStringLiteral("bc=45"));
        m_window->vaSpread1_Change(2, row);
    }
    void refillList() { m_window->btlistregenerate(); }

private:
    // The order matters: members are destroyed from the last to the first, so the window goes
    // before the instance, the search, the modal runner and the program it was given, and the
    // program before its clock, dialogs, sound and pointer. The temporary folders go last.
    QTemporaryDir m_dir;
    QTemporaryDir m_lock;
    SystemClock m_clock;
    Answers m_dialogs;
    SilentSoundPlayer m_sound;
    NoMousePointer m_pointer;
    Program m_program{m_clock, m_dialogs, m_sound, m_pointer};
    ModalRunner m_modal;
    NoSearch m_search;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<frmBendario> m_window;
    // Belongs to the window, which finds it as its child; not to be deleted here.
    SpreadGrid* m_grid = nullptr;
};

// Closed before the application ends.
std::map<int, std::unique_ptr<Editor>> editors;

// Builds the window on the first request and returns the same one afterwards, so benchmarks share
// it along with the edits made so far. References stay valid while the map grows, because each
// Editor lives on the heap.
Editor& EditorOf(int records)
{
    auto& e = editors[records];
    if (!e)
        e = std::make_unique<Editor>(records);
    return *e;
}

// A multiple of the four-step cycle in edit(), so each sample starts at the same step and does the
// same mix of edits.
constexpr int kEditsPerSample = 200;

void BM_GridEdit(benchmark::State& state)
{
    // Both windows are built before Paired::Run, so their start is not in the times.
    const int records = static_cast<int>(state.range(0));
    Editor& big = EditorOf(records);
    Editor& small = EditorOf(5);
    int n = 0;
    const auto edits = [&](Editor& e) {
        // Gives the mean seconds of one edit. The counter n is shared by both windows, but each
        // sample moves it on by 200, which leaves its place in the cycle unchanged.
        return Paired::Timed([&] {
            for (int k = 0; k < kEditsPerSample; ++k)
                e.edit(n++);
        }) / kEditsPerSample;
    };
    // Only 100,000 bend types and more have a target, 1.2; for 10,000 the 0 has the ratio shown
    // without one.
    Paired::Run(
        state, "one grid edit, " + std::to_string(records) + " bend types / 5 bend types", records >= 100'000 ? 1.2 : 0,
        [&] { return edits(big); }, [&] { return edits(small); });
}

void BM_ListRefill(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    Editor& big = EditorOf(records);
    Editor& small = EditorOf(5);
    const std::string what = "start-up step: list refill (the second fill), " + std::to_string(records) + " bend types";
    Paired::Run(
        state, what, 0,
        [&] {
            // Processing the events inside the timed step counts the work the refill leaves to the
            // event loop as well.
            return Paired::Timed([&] {
                big.refillList();
                QApplication::processEvents();
            });
        },
        [&] {
            return Paired::Timed([&] {
                small.refillList();
                QApplication::processEvents();
            });
        });
    // Must use the same text as Run: Record replaces an entry of equal name, so the summary shows
    // the large library's milliseconds instead of the ratio.
    Paired::RecordProgramMillis(state, what);
}

// The start-up's own steps at 100,000 bend types against 5, for the account of what start-up spends: the
// load of the file, and the first fill of an empty list.
void BM_StartupLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    // Both libraries lie under one drives folder, the large one on C: and the small one on D:, so
    // the rounds switch between them by DataDrive alone.
    HostPaths::setDrivesFolder(dir.path());
    QDir().mkpath(dir.path() + QStringLiteral("/c/KORDEX/DATA/BENDING"));
    QDir().mkpath(dir.path() + QStringLiteral("/d/KORDEX/DATA/BENDING"));
    BenchLibraries::Write(dir.path() + QStringLiteral("/c/KORDEX/DATA/BENDING/BENDARIO.DAT"), int(state.range(0)));
    BenchLibraries::Write(dir.path() + QStringLiteral("/d/KORDEX/DATA/BENDING/BENDARIO.DAT"), 5);
    ProgramSettings big;
    big.DataDrive = QStringLiteral("C:");
    ProgramSettings small;
    small.DataDrive = QStringLiteral("D:");
    const SystemClock clock;
    const auto load = [&](const ProgramSettings& settings) {
        // Each load starts from a new, empty library, whose release at the end of the step is
        // timed too.
        return Paired::Timed([&] {
            BendTypeLibrary library;
            LoadBendTypeLibrary(library, QString(), settings, clock);
        });
    };
    const std::string what = "start-up step: load, " + std::to_string(state.range(0)) + " bend types";
    Paired::Run(
        state, what, 0, [&] { return load(big); }, [&] { return load(small); });
    Paired::RecordProgramMillis(state, what);
}

void BM_FirstListFill(benchmark::State& state)
{
    const BendTypeLibrary big = BenchLibraries::Make(int(state.range(0)));
    const BendTypeLibrary small = BenchLibraries::Make(5);
    // A new list for every round keeps each fill a first one. It is shown and its events are
    // handled before the clock starts, and it is destroyed after the clock has stopped.
    const auto fill = [](const BendTypeLibrary& library) {
        BendTypeList list;
        list.resize(200, 400);
        list.show();
        QApplication::processEvents();
        const double t = Paired::Timed([&] {
            list.setCodes(library);
            QApplication::processEvents();
        });
        return t;
    };
    const std::string what = "start-up step: first list fill, " + std::to_string(state.range(0)) + " bend types";
    Paired::Run(
        state, what, 0, [&] { return fill(big); }, [&] { return fill(small); });
    Paired::RecordProgramMillis(state, what);
}

// Paired::Run sets the iteration times itself, hence UseManualTime. With an odd number of rounds
// the median is a measured value, the fourth of 7 or the eleventh of 21, not a mean of two.
BENCHMARK(BM_StartupLoad)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FirstListFill)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_GridEdit)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(21);
BENCHMARK(BM_ListRefill)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform when it is constructed, so the default has to be set before
    // that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int rc = Paired::RunBenchmarks(argc, argv))
        return rc;
    // The map is static and would outlive app, a local of main, but widgets have to be destroyed
    // while the QApplication still exists. The early return above comes before any benchmark has
    // run, so the map is empty there.
    editors.clear();
    Paired::PrintSummary();
    return 0;
}
