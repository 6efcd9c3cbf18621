// bendario-cli check on a library file, against cp of the same file and against reading it (cat), each a
// process of its own; and check --formulas against the structural check alone on the same file.
#include "common/libraries.h"
#include "common/paired.h"
#include "common/process.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class LibraryFile {
public:
    explicit LibraryFile(int records) { BenchLibraries::Write(path(), records); }
    QString path() const { return m_dir.filePath(QStringLiteral("BENDARIO.DAT")); }
    QString copy() const { return m_dir.filePath(QStringLiteral("COPY.DAT")); }

private:
    QTemporaryDir m_dir;
};

double Check(benchmark::State& state, const LibraryFile& file, const QStringList& options = {})
{
    const Child::Result r
        = Child::Run(QStringList{QStringLiteral(BENDARIO_CLI), QStringLiteral("check"), file.path()} + options, {},
            false, false, true);
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0)
        state.SkipWithError("check failed");
    return r.seconds;
}

// Bend types filled as the demo's richest one is, every value a formula to read: dimension letters, a tag
// length formula split over two lines, five bend deducts, two triangles, two leg formulas, five placements.
// One in a hundred has a warning to print.
class FormulaLibraryFile : public LibraryFile {
public:
    explicit FormulaLibraryFile(int records)
        : LibraryFile(0)
    {
        BendTypeLibrary library(records);
        for (int i = 1; i <= records; ++i) {
            BendTypeRecord& r = library[i];
            r.setTypeName(BenchLibraries::DistinctCode(i));
            r.setHeavyLight(QStringLiteral("L"));
            r.setDimLetters(QStringLiteral("ABCDEFGHJKLM"));
            r.setLengthFormula(QStringLiteral("A+B+C+D+E+F+G+H+J+K+"));
            r.setLengthFormula2(i % 100 == 0 ? QStringLiteral("L+M+N") : QStringLiteral("L+M"));
            for (int n = 1; n <= 5; ++n)
                r.setBendDeduct(n, QStringLiteral("%1=90*(PI/180)").arg(QStringLiteral("ABCDEF").mid(n - 1, 2)));
            r.setBendDeduct(6, QStringLiteral("FG=180*(PI/180)-ARCTAN(K/H)"));
            r.setRightTriangle(1, QStringLiteral("CHK"));
            r.setRightTriangle(2, QStringLiteral("EHK"));
            r.setLegFormula(1, QStringLiteral("O=B+D+F+2*K"));
            r.setLegFormula(2, QStringLiteral("P=A+C"));
            const char* placements[] = {"A0205S", "B0510E", "C1005N", "D0210W", "E0305S"};
            for (int n = 1; n <= 5; ++n)
                r.setTagDimPlacement(n, QString::fromLatin1(placements[n - 1]));
            r.setEraseRect(1, QStringLiteral("F02011028"));
            r.setBendDirection(1, 1);
        }
        QFile out(path());
        if (!out.open(QIODevice::WriteOnly) || out.write(library.data(), library.byteSize()) != library.byteSize())
            std::abort();
    }
};

void BM_FormulasAgainstStructure(benchmark::State& state)
{
    const FormulaLibraryFile file(static_cast<int>(state.range(0)));
    Paired::Run(
        state, "check --formulas, " + std::to_string(state.range(0)) + " records / check alone", 3,
        [&] { return Check(state, file, {QStringLiteral("--formulas")}); }, [&] { return Check(state, file); });
}

void BM_CheckAgainstCp(benchmark::State& state)
{
    const LibraryFile file(static_cast<int>(state.range(0)));
    Paired::Run(
        state, "check, " + std::to_string(state.range(0)) + " records / cp of the file",
        state.range(0) >= 100'000 ? 1.5 : 0, [&] { return Check(state, file); },
        [&] {
            return Child::Run({QStringLiteral("/bin/cp"), file.path(), file.copy()}).seconds;
        });
}

void BM_CheckAgainstCat(benchmark::State& state)
{
    const LibraryFile file(static_cast<int>(state.range(0)));
    Paired::Run(
        state, "check, " + std::to_string(state.range(0)) + " records / cat of the file", 0,
        [&] { return Check(state, file); },
        [&] {
            return Child::Run({QStringLiteral("/bin/cat"), file.path()}, {}, false, false, true).seconds;
        });
}

BENCHMARK(BM_CheckAgainstCp)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(BM_FormulasAgainstStructure)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(BM_CheckAgainstCat)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const int rc = Paired::RunBenchmarks(argc, argv))
        return rc;
    Paired::PrintSummary();
    return 0;
}
