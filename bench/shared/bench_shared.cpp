// The save of a shared library (lock, read the file, merge, write) against a plain atomic write of the same
// library, alternately in one run: what the merge check costs on a local folder, when nothing changed
// elsewhere and when one bend type did.
#include "common/paired.h"
#include "editor/sharedlibrary.h"
#include "platform/hostpaths.h"
#include "state/programsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRecords = 100'000;

// Codes are unique in a library the editor made (create and import refuse or ask about a code it holds):
// three characters out of 47 are enough for 100,000 of them.
QString uniqueCode(int i)
{
    static const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-_#+!$%&=@*");
    const int n = static_cast<int>(kAlphabet.size());
    return QString(kAlphabet[i % n]) + kAlphabet[(i / n) % n] + kAlphabet[(i / n / n) % n];
}

BendTypeLibrary makeLibrary(int records)
{
    BendTypeLibrary library(records);
    for (int i = 1; i <= records; ++i) {
        library[i].setTypeName(uniqueCode(i));
        library[i].setDimLetters(QStringLiteral("BCDEFG"));
        library[i].setLengthFormula(QStringLiteral("A+2*PI*R+G"));
        library[i].setBendDeduct(1, QStringLiteral("AB=90*(PI/180)"));
        library[i].setBendDirection(1, 2);
    }
    return library;
}

// Synced before the timed save, as the other workstation's save was: its write-back must not land in the
// timed save's sync.
void writeFile(const QString& path, const BendTypeLibrary& library)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(library.data(), library.byteSize()) != library.byteSize()
        || !file.flush() || ::fdatasync(file.handle()) != 0 || !file.commit())
        qFatal("cannot write the benchmark library");
}

std::map<std::string, double> g_ratios;

// Each iteration: the plain save of the edited library, then the file put back as the other workstations
// left it, then the merged save of the same edit; only the two saves are timed.
void BM_SharedSave(benchmark::State& state, bool changedElsewhere)
{
    QTemporaryDir dir;
    HostPaths::setDrivesFolder(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("c/KORDEX/DATA/BENDING"));
    const QString host = dir.path() + QStringLiteral("/c/KORDEX/DATA/BENDING/BENDARIO.DAT");
    ProgramSettings settings;
    settings.DataDrive = QStringLiteral("C:");
    const BendTypeLibrary original = makeLibrary(kRecords);
    const LibraryPrints base = PrintsOf(original);

    qint64 plainNanos = 0;
    qint64 mergedNanos = 0;
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        ++round;
        BendTypeLibrary mine = original;
        mine[1 + (round * 7919) % kRecords].setDimLetters(QStringLiteral("XYZ%1").arg(round));

        QElapsedTimer timer;
        timer.start();
        if (!WriteLibraryFile(StandardLibraryPath(settings), mine))
            state.SkipWithError("plain save failed");
        const qint64 plain = timer.nsecsElapsed();
        plainNanos += plain;

        BendTypeLibrary theirs = original;
        if (changedElsewhere)
            theirs[1 + (round * 104'729 + 13) % kRecords].setLegFormula(1, QStringLiteral("O=B+%1").arg(round));
        writeFile(host, theirs);
        SharedLibraryFile shared;
        shared.setBase(original);
        benchmark::DoNotOptimize(base.data());

        timer.restart();
        const SharedSaveResult r
            = shared.save(mine, settings, [](const MergeConflict&, const QString&) { return MergeChoice::Mine; });
        mergedNanos += timer.nsecsElapsed();
        ratios.push_back(double(timer.nsecsElapsed()) / double(plain));
        if (!r.saved || r.memoryChanged != changedElsewhere)
            state.SkipWithError("merged save failed or merged what it should not");
    }
    HostPaths::setDrivesFolder(QString());
    if (!ratios.empty()) {
        state.counters["plain_ms"] = double(plainNanos) / round / 1e6;
        state.counters["merged_ms"] = double(mergedNanos) / round / 1e6;
        // The median of the pairs: a disk that another program keeps busy for a moment spoils one pair,
        // not the figure.
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[ratios.size() / 2];
        state.counters["ratio"] = ratio;
        g_ratios[changedElsewhere ? "one bend type changed elsewhere" : "nothing changed elsewhere"] = ratio;
    }
}

BENCHMARK_CAPTURE(BM_SharedSave, NothingChangedElsewhere, false)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SharedSave, OneBendTypeChangedElsewhere, true)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const int rc = Paired::RunBenchmarks(argc, argv))
        return rc;
    for (const auto& [what, ratio] : g_ratios)
        std::printf("shared save of %d records with the merge check, %s: %.3f of the plain save's time (%+.1f%%, "
                    "median of the pairs)\n",
            kRecords, what.c_str(), ratio, (ratio - 1) * 100);
    return 0;
}
