// The save of a shared library (lock, read the file, merge, write) against a plain atomic write of the same
// library, alternately in one run, each round in the other order, at 5 and at 100,000 bend types: what the
// merge check costs on a local folder, as a ratio and in milliseconds, when nothing changed elsewhere and
// when one bend type did.
#include "common/paired.h"
#include "library/sharedlibrary.h"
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
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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

// Each round: a plain atomic write of the edited library, and the merged save of the same edit over the file as
// the other workstations left it (put back untimed before it); only the two saves are timed.
void BM_SharedSave(benchmark::State& state, bool changedElsewhere)
{
    const int records = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    HostPaths::setDrivesFolder(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("c/KORDEX/DATA/BENDING"));
    const QString host = dir.path() + QStringLiteral("/c/KORDEX/DATA/BENDING/BENDARIO.DAT");
    ProgramSettings settings;
    settings.DataDrive = QStringLiteral("C:");
    const BendTypeLibrary original = makeLibrary(records);
    writeFile(host, original);

    int round = 0;
    const auto edited = [&] {
        BendTypeLibrary mine = original;
        mine[1 + (round * 7919) % records].setDimLetters(QStringLiteral("XYZ%1").arg(round));
        return mine;
    };
    const std::string scenario
        = std::string(changedElsewhere ? "one bend type changed elsewhere, " : "nothing changed elsewhere, ")
        + std::to_string(records) + " records";
    const std::string what = "shared save with the merge check, " + scenario + " / a plain atomic write";
    Paired::Run(
        state, what, 0,
        [&] {
            ++round;
            BendTypeLibrary mine = edited();
            BendTypeLibrary theirs = original;
            if (changedElsewhere)
                theirs[1 + (round * 104'729 + 13) % records].setLegFormula(1, QStringLiteral("O=B+%1").arg(round));
            writeFile(host, theirs);
            SharedLibraryFile shared;
            shared.setBase(original);
            SharedSaveResult r;
            const double seconds = Paired::Timed([&] {
                r = shared.save(mine, settings, [](const MergeConflict&, const QString&) { return MergeChoice::Mine; });
            });
            if (!r.saved || r.memoryChanged != changedElsewhere)
                state.SkipWithError("merged save failed or merged what it should not");
            return seconds;
        },
        [&] {
            const BendTypeLibrary mine = edited();
            return Paired::Timed([&] {
                if (!WriteLibraryFile(StandardLibraryPath(settings), mine))
                    state.SkipWithError("plain save failed");
            });
        });
    HostPaths::setDrivesFolder(QString());
    Paired::Record("merge check's cost over the plain save, " + scenario,
        state.counters["program_ms"] - state.counters["anchor_ms"], 0, " ms");
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(5)->Arg(100'000)->Iterations(15)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK_CAPTURE(BM_SharedSave, NothingChangedElsewhere, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_SharedSave, OneBendTypeChangedElsewhere, true)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const int rc = Paired::RunBenchmarks(argc, argv))
        return rc;
    Paired::PrintSummary();
    return 0;
}
