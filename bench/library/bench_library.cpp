// Load and save of the library file beside a plain read and an atomic write of the same bytes, so that
// one run shows what the library code adds to the file system's own cost.
#include "editor/bendtypelibrary.h"
#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "state/programsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kLibrary = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");

// A drives folder with a library of `records` bend types, dated today so that no backup is taken.
class Installation {
public:
    explicit Installation(int records)
    {
        HostPaths::setDrivesFolder(m_dir.path());
        QDir(m_dir.path()).mkpath(QStringLiteral("c/KORDEX/DATA/BENDING"));
        m_settings.DataDrive = QStringLiteral("C:");
        BendTypeLibrary library(records);
        for (int i = 1; i <= records; ++i) {
            library[i].setTypeName(QString::number(i % 1000));
            library[i].setDimLetters(QStringLiteral("BCDEFG"));
            library[i].setLengthFormula(QStringLiteral("A+2*PI*R+G"));
            library[i].setBendDeduct(1, QStringLiteral("AB=90*(PI/180)"));
            library[i].setBendDirection(1, 2);
        }
        m_bytes = QByteArray(library.data(), library.byteSize());
        QFile file(hostPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size())
            qFatal("cannot write the benchmark library");
    }
    ~Installation() { HostPaths::setDrivesFolder(QString()); }

    QString hostPath() const { return m_dir.path() + QStringLiteral("/c/KORDEX/DATA/BENDING/BENDARIO.DAT"); }
    const ProgramSettings& settings() const { return m_settings; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QTemporaryDir m_dir;
    ProgramSettings m_settings;
    QByteArray m_bytes;
};

void setBytes(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_LoadLibrary(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const SystemClock clock;
    for (auto _ : state) {
        BendTypeLibrary library;
        if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(library.data());
    }
    setBytes(state, setup.bytes().size());
}

void BM_RawRead(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QFile file(setup.hostPath());
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("open failed");
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
    setBytes(state, setup.bytes().size());
}

void BM_SaveLibrary(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    BendTypeLibrary library;
    LoadBendTypeLibrary(library, QString(), setup.settings(), SystemClock());
    for (auto _ : state) {
        if (!SaveBendTypeLibrary(library, setup.settings()))
            state.SkipWithError("save failed");
    }
    setBytes(state, setup.bytes().size());
}

void BM_RawAtomicWrite(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QSaveFile file(setup.hostPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(setup.bytes()) != setup.bytes().size() || !file.commit())
            state.SkipWithError("write failed");
    }
    setBytes(state, setup.bytes().size());
}

// The editor's round trip (start-up load, then a save) against a plain read and atomic write.
void BM_LoadAndSaveLibrary(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    const SystemClock clock;
    for (auto _ : state) {
        BendTypeLibrary library;
        if (!LoadBendTypeLibrary(library, QString(), setup.settings(), clock)
            || !SaveBendTypeLibrary(library, setup.settings()))
            state.SkipWithError("load or save failed");
    }
    setBytes(state, 2 * setup.bytes().size());
}

void BM_RawReadAndAtomicWrite(benchmark::State& state)
{
    const Installation setup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QFile in(setup.hostPath());
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("open failed");
        const QByteArray bytes = in.readAll();
        in.close();
        QSaveFile out(setup.hostPath());
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            state.SkipWithError("write failed");
    }
    setBytes(state, 2 * setup.bytes().size());
}

BENCHMARK(BM_LoadLibrary)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawRead)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveLibrary)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawAtomicWrite)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndSaveLibrary)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawReadAndAtomicWrite)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
