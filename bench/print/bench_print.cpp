// A 1,000-page text report printed to PDF through the report engine and the Qt print control, beside
// enscript | ps2pdf and cups-filters' texttopdf on the same text where they are installed. Each reports
// milliseconds a page and the PDF's size; the engine also the memory its kept pages hold.

#include "print/textreport.h"
#include "state/programsettings.h"
#include "widgets/qtprintcontrol.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 1000;
constexpr int kLinesPerPage = 56;

// Lines like the suite's printouts: a 40-column prompt and a value, a form feed after each page.
const QString& reportFile()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const char* words[] = {"BEND", "DEDUCT", "FORMULA", "LEG", "HOOK", "A+B", "(C-D)*2", "TAN(ANG/2)", "RADIUS",
            "H51", "90*(PI/180)", "TRIANGLE", "1", "2.5", "LENGTH"};
        QRandomGenerator random(1);
        QByteArray text;
        for (int p = 0; p < kPages; ++p) {
            for (int l = 1; l <= kLinesPerPage; ++l) {
                QByteArray line
                    = QByteArray("Line ") + QByteArray::number(l) + " prompt text " + words[random.bounded(15)];
                line = line.leftJustified(40, ' ');
                for (int w = 0; w < 5; ++w)
                    line += QByteArray(words[random.bounded(15)]) + ' ';
                text += line.left(80).trimmed() + "\r\n";
            }
            text += "\f\r\n";
        }
        path = dir.filePath(QStringLiteral("report.txt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    return path;
}

QString outputFile(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

void report(benchmark::State& state, const QString& pdf, const QElapsedTimer& timer)
{
    if (state.iterations() > 0)
        state.counters["ms_per_page"] = double(timer.elapsed()) / double(state.iterations()) / kPages;
    state.counters["pdf_bytes"] = double(QFileInfo(pdf).size());
}

void BM_EngineToPdf(benchmark::State& state)
{
    ProgramSettings settings;
    settings.PrinterFontName = QStringLiteral("Courier New");
    settings.PrinterFontSize = 9.75;
    TextReportRequest request;
    request.title = QStringLiteral("Benchmark report");
    request.ruling = state.range(0) != 0;
    const QString pdf = outputFile("engine.pdf");
    std::size_t kept = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        QFile file(reportFile());
        file.open(QIODevice::ReadOnly);
        QtPrintControl control;
        control.setDevice(QtPrintControl::pdfDeviceName());
        control.setPdfOutputPath(pdf);
        QString error;
        if (!PrintTextReportUnattended(settings, control, file, request, &error))
            state.SkipWithError(error.toUtf8().constData());
        kept = control.documentBytes();
    }
    report(state, pdf, timer);
    state.counters["kept_MB"] = double(kept) / 1e6;
}
BENCHMARK(BM_EngineToPdf)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("ruling")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Runs a shell pipeline on the report; skipped when one of its programs is missing.
void pipeline(benchmark::State& state, const QStringList& needs, const QString& command, const QString& pdf)
{
    for (const QString& program : needs) {
        if (QStandardPaths::findExecutable(
                program, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/lib/cups/filter")})
                .isEmpty()) {
            state.SkipWithError((program + QStringLiteral(" is not installed")).toUtf8().constData());
            return;
        }
    }
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            state.SkipWithError(("failed: " + command.toStdString()).c_str());
            return;
        }
    }
    report(state, pdf, timer);
}

void BM_EnscriptPs2pdf(benchmark::State& state)
{
    const QString pdf = outputFile("enscript.pdf");
    pipeline(state, {QStringLiteral("enscript"), QStringLiteral("ps2pdf")},
        QStringLiteral("enscript -q -B -p - '%1' | ps2pdf - '%2'").arg(reportFile(), pdf), pdf);
}
BENCHMARK(BM_EnscriptPs2pdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Texttopdf(benchmark::State& state)
{
    const QString pdf = outputFile("texttopdf.pdf");
    pipeline(state, {QStringLiteral("texttopdf")},
        QStringLiteral("/usr/lib/cups/filter/texttopdf 1 user report 1 '' '%1' > '%2'").arg(reportFile(), pdf), pdf);
}
BENCHMARK(BM_Texttopdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
