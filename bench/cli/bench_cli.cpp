// bendario-cli on library files, each run a process of its own, against the limits of the machine: dump
// against cat of the file, list and check against a read of it by dd, show and printout of one bend type
// of 100,000 against the same of 5, check --formulas against the structural check alone; and the peak
// resident memory of every command on 300,000 bend types.
#include "common/libraries.h"
#include "common/paired.h"
#include "common/process.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The benchmark library written a thousand records at a time: a child's peak memory, as the system gives
// it, counts what its parent held at the start, so this process must stay small.
void WriteInParts(const QString& path, int records)
{
    const BendTypeLibrary pattern = BenchLibraries::Make(1);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    for (int from = 1; from <= records; from += 1000) {
        const int count = std::min(1000, records - from + 1);
        BendTypeLibrary part(count);
        for (int i = 1; i <= count; ++i) {
            part[i] = pattern[1];
            part[i].setTypeName(BenchLibraries::DistinctCode(from + i - 1));
        }
        if (file.write(part.data(), part.byteSize()) != part.byteSize())
            std::abort();
    }
}

class LibraryFile {
public:
    explicit LibraryFile(int records)
        : m_records(records)
    {
        WriteInParts(path(), records);
    }
    QString path() const { return m_dir.filePath(QStringLiteral("BENDARIO.DAT")); }
    QString folder() const { return m_dir.path(); }
    int records() const { return m_records; }

private:
    QTemporaryDir m_dir;
    int m_records;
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

// One library of each size for the whole run: writing 300,000 bend types takes a while.
const LibraryFile& Library(int records)
{
    static std::map<int, std::unique_ptr<LibraryFile>> files;
    std::unique_ptr<LibraryFile>& file = files[records];
    if (!file)
        file = std::make_unique<LibraryFile>(records);
    return *file;
}

// A code that every library holds: the third record's.
const QString kCode = BenchLibraries::DistinctCode(3);

// The command on the library, its output thrown away; 0 or 1 (check's problems) are fine.
Child::Result Cli(benchmark::State& state, const QStringList& args)
{
    const Child::Result r = Child::Run(QStringList{QStringLiteral(BENDARIO_CLI)} + args, {}, false, false, true);
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) > 1)
        state.SkipWithError(("bendario-cli " + args.join(u' ').toStdString() + " failed").c_str());
    return r;
}

double Cat(const LibraryFile& file)
{
    return Child::Run({QStringLiteral("/bin/cat"), file.path()}, {}, false, false, true).seconds;
}

// The whole file read in blocks of a megabyte: the limit of a program that looks at every byte.
double Dd(const LibraryFile& file)
{
    return Child::Run({QStringLiteral("/bin/dd"), QStringLiteral("if=") + file.path(), QStringLiteral("of=/dev/null"),
                          QStringLiteral("bs=1M")})
        .seconds;
}

std::string Name(const char* command, const LibraryFile& file)
{
    return std::string(command) + ", " + std::to_string(file.records()) + " records";
}

void BM_DumpAgainstCat(benchmark::State& state)
{
    const LibraryFile& file = Library(static_cast<int>(state.range(0)));
    Paired::Run(
        state, Name("dump", file) + " / cat of the file to /dev/null", 10,
        [&] {
            return Cli(state, {QStringLiteral("dump"), file.path()}).seconds;
        },
        [&] { return Cat(file); });
}

void BM_ListAgainstDd(benchmark::State& state)
{
    const LibraryFile& file = Library(static_cast<int>(state.range(0)));
    Paired::Run(
        state, Name("list", file) + " / dd of=/dev/null bs=1M of the file", 2,
        [&] {
            return Cli(state, {QStringLiteral("list"), file.path()}).seconds;
        },
        [&] { return Dd(file); });
}

void BM_CheckAgainstDd(benchmark::State& state)
{
    const LibraryFile& file = Library(static_cast<int>(state.range(0)));
    Paired::Run(
        state, Name("check", file) + " / dd of=/dev/null bs=1M of the file", 2,
        [&] {
            return Cli(state, {QStringLiteral("check"), file.path()}).seconds;
        },
        [&] { return Dd(file); });
}

// One bend type of the large library against the same of 5 bend types.
void OneOfMany(benchmark::State& state, const char* what, const QStringList& options)
{
    const LibraryFile& large = Library(static_cast<int>(state.range(0)));
    const LibraryFile& small = Library(5);
    const auto args = [&](const LibraryFile& file) {
        return QStringList{QString::fromLatin1(what), file.path(), kCode} + options;
    };
    std::string name = std::string(what) + (options.isEmpty() ? "" : " --pdf") + " of one bend type, "
        + std::to_string(large.records()) + " records / the same of 5";
    Paired::Run(
        state, name, 1.5, [&] { return Cli(state, args(large)).seconds; },
        [&] { return Cli(state, args(small)).seconds; });
}

void BM_ShowOneOfMany(benchmark::State& state)
{
    OneOfMany(state, "show", {});
}

void BM_PrintoutOneOfMany(benchmark::State& state)
{
    OneOfMany(state, "printout", {});
}

void BM_PrintoutPdfOneOfMany(benchmark::State& state)
{
    const QString pdf = Library(5).folder() + QStringLiteral("/out.pdf");
    OneOfMany(state, "printout", {QStringLiteral("--pdf"), pdf});
}

// The peak resident memory of each command on a large library, in MiB; the target holds for any size.
void BM_PeakMemory(benchmark::State& state)
{
    const LibraryFile& file = Library(static_cast<int>(state.range(0)));
    const QString pdf = Library(5).folder() + QStringLiteral("/peak.pdf");
    const QList<QStringList> commands = {
        {QStringLiteral("list"), file.path()},
        {QStringLiteral("list"), QStringLiteral("--json"), file.path()},
        {QStringLiteral("show"), file.path(), kCode},
        {QStringLiteral("dump"), file.path()},
        {QStringLiteral("check"), file.path()},
        {QStringLiteral("printout"), file.path(), kCode},
        {QStringLiteral("printout"), file.path(), kCode, QStringLiteral("--pdf"), pdf},
    };
    std::map<std::string, long> peaks;
    for (auto _ : state) {
        for (const QStringList& args : commands) {
            const Child::Result r = Cli(state, args);
            QStringList shown = args;
            shown.replace(shown.indexOf(file.path()), QStringLiteral("FILE"));
            if (shown.contains(pdf))
                shown.replace(shown.indexOf(pdf), QStringLiteral("OUT"));
            long& peak = peaks[shown.join(u' ').toStdString()];
            peak = std::max(peak, r.peakKb);
            state.SetIterationTime(r.seconds);
        }
    }
    for (const auto& [what, kb] : peaks)
        Paired::Record(
            "peak memory, " + what + ", " + std::to_string(file.records()) + " records", kb / 1024.0, 64, " MiB");
}

BENCHMARK(BM_DumpAgainstCat)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(BM_ListAgainstDd)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(BM_CheckAgainstDd)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(BM_ShowOneOfMany)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(BM_PrintoutOneOfMany)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(BM_PrintoutPdfOneOfMany)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(BM_PeakMemory)->Arg(300'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FormulasAgainstStructure)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const int rc = Paired::RunBenchmarks(argc, argv))
        return rc;
    Paired::PrintSummary();
    return 0;
}
