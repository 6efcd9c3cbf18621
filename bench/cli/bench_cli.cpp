// bendario-cli check on a library file, against cp of the same file and against reading it (cat), each a
// process of its own.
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

double Check(benchmark::State& state, const LibraryFile& file)
{
    const Child::Result r
        = Child::Run({QStringLiteral(BENDARIO_CLI), QStringLiteral("check"), file.path()}, {}, false, false, true);
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0)
        state.SkipWithError("check failed");
    return r.seconds;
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
