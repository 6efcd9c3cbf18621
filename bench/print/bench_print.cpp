// Reports to PDF. The command-line tool, cups-filters' texttopdf and enscript | ps2pdf run in turn on the
// same 1,000 pages of 54 lines, in a new order each round, and the benchmark prints the tool's time as a
// ratio of each of theirs, the PDF's size and the tool's peak memory. Beside them the PDF writers weighed
// for the report path, each given the engine's layout of the same pages and run in turn with texttopdf.

#include "pdf/pdfprintcontrol.h"
#include "pdf/printfont.h"
#include "print/textreport.h"
#include "state/programsettings.h"
#include "widgets/qtprintcontrol.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef HAVE_LIBHARU
#include <hpdf.h>
#endif
#ifdef HAVE_PODOFO
#include <podofo/podofo.h>
#endif

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kPages = 1000;
constexpr int kLinesPerPage = 54;
constexpr double kPitch = 8.0 * 1440.0 / 81.0;
const char* const kTexttopdf = "/usr/lib/cups/filter/texttopdf";

// What the benchmarks found, printed as lines of their own after the table.
std::vector<std::string> g_summary;

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString scratchFile(const char* name)
{
    return scratch().filePath(QString::fromLatin1(name));
}

// Lines like the suite's printouts: a 40-column prompt and a value, a form feed after each page.
const QString& reportFile()
{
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
        path = scratchFile("report.txt");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write the benchmark report");
    }
    return path;
}

ProgramSettings reportSettings()
{
    ProgramSettings settings;
    settings.PrinterFontName = QStringLiteral("Courier New");
    settings.PrinterFontSize = 9.75;
    return settings;
}

struct Outcome {
    double seconds = 0;
    double peakMB = 0;
    bool ok = false;
};

// Runs a program with its standard output into `output` (empty: discarded) and gives its wall time and
// its own peak resident memory.
Outcome runProgram(const QStringList& command, const QString& output = QString())
{
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray out = output.isEmpty() ? QByteArray("/dev/null") : QFile::encodeName(output);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return outcome;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return outcome;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peakMB = double(usage.ru_maxrss) / 1024.0;
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

Outcome runTexttopdf()
{
    return runProgram({QString::fromLatin1(kTexttopdf), QStringLiteral("1"), QStringLiteral("user"),
                          QStringLiteral("report"), QStringLiteral("1"), QString(), reportFile()},
        scratchFile("texttopdf.pdf"));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double megabytes(const QString& file)
{
    return double(QFileInfo(file).size()) / 1e6;
}

bool installed(const QString& program)
{
    return !QStandardPaths::findExecutable(
        program, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/lib/cups/filter")})
                .isEmpty();
}

void BM_ReportToPdf(benchmark::State& state)
{
    for (const char* tool : {"texttopdf", "enscript", "ps2pdf"}) {
        if (!installed(QString::fromLatin1(tool))) {
            state.SkipWithError((std::string(tool) + " is not installed").c_str());
            return;
        }
    }
    const QString pdf = scratchFile("bendario.pdf");
    const QString enscriptPdf = scratchFile("enscript.pdf");
    const std::function<Outcome()> runs[] = {
        [&] {
            return runProgram(
                {QStringLiteral(BENDARIO_CLI), QStringLiteral("report"), reportFile(), QStringLiteral("--pdf"), pdf});
        },
        [] { return runTexttopdf(); },
        [&] {
            return runProgram({QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                QStringLiteral("enscript -q -B -p - '%1' | ps2pdf - '%2'").arg(reportFile(), enscriptPdf)});
        },
    };
    std::vector<double> seconds[3];
    double peak = 0;
    int round = 0;
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            const int which = (round + k) % 3;
            const Outcome o = runs[which]();
            if (!o.ok) {
                state.SkipWithError(which == 0 ? "bendario-cli report failed" : "a text-to-PDF tool failed");
                return;
            }
            seconds[which].push_back(o.seconds);
            if (which == 0)
                peak = std::max(peak, o.peakMB);
        }
        ++round;
    }
    std::vector<double> toTexttopdf;
    std::vector<double> toEnscript;
    for (std::size_t i = 0; i < seconds[0].size(); ++i) {
        toTexttopdf.push_back(seconds[0][i] / seconds[1][i]);
        toEnscript.push_back(seconds[0][i] / seconds[2][i]);
    }
    state.counters["x_texttopdf"] = median(toTexttopdf);
    state.counters["x_enscript_ps2pdf"] = median(toEnscript);
    state.counters["pdf_MB"] = megabytes(pdf);
    state.counters["peak_RSS_MB"] = peak;
    char line[512];
    std::snprintf(line, sizeof line,
        "bendario-cli report, %d pages of %d lines: %.3f s, %.2fx texttopdf (%.3f s), %.3fx enscript | ps2pdf "
        "(%.2f s); PDF %.2f MB (texttopdf %.2f MB, enscript | ps2pdf %.2f MB); peak RSS %.1f MB",
        kPages, kLinesPerPage, median(seconds[0]), median(toTexttopdf), median(seconds[1]), median(toEnscript),
        median(seconds[2]), megabytes(pdf), megabytes(scratchFile("texttopdf.pdf")), megabytes(enscriptPdf), peak);
    g_summary.emplace_back(line);
}
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The engine's layout as lines: where each line's first character goes, its top, and its text. The report
// font is monospaced here, so every later character follows at the column pitch.
class LineCapture : public PdfPrintControl {
public:
    struct Line {
        int page;
        double x;
        double top;
        QString text;
    };
    std::vector<Line> lines;

    void startDoc() override
    {
        lines.clear();
        m_page = 1;
    }
    void newPage() override { ++m_page; }
    bool endDoc() override { return true; }
    void printText(QStringView text) override
    {
        if (lines.empty() || lines.back().page != m_page || lines.back().top != currentY())
            lines.push_back({m_page, currentX(), currentY(), QString()});
        lines.back().text += text;
    }
    int pages() const { return m_page; }

private:
    int m_page = 0;
};

// The Qt control with the document kept as the preview keeps it, not printed.
class KeptQtControl : public QtPrintControl {
public:
    bool endDoc() override
    {
        setPreview(true);
        return QtPrintControl::endDoc();
    }
};

void layOut(PrintControl& control)
{
    QFile file(reportFile());
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the benchmark report");
    TextReportRequest request;
    request.title = QStringLiteral("Benchmark report");
    PrintTextReportUnattended(reportSettings(), control, file, request);
}

// The font file fontconfig gives for a name, for the libraries that load fonts from files.
QString fontFile(const QString& name)
{
    QProcess p;
    p.start(QStringLiteral("fc-match"), {QStringLiteral("--format=%{file}"), name});
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

struct Writer {
    const char* name;
    std::function<bool(const QString& pdf)> write;
};

// Each writer lays the report out through the engine and writes its PDF.
std::vector<Writer> writers()
{
    std::vector<Writer> list;
    list.push_back({"own writer (subset fonts with text maps, a string a line)", [](const QString& pdf) {
                        PdfPrintControl control;
                        control.setOutputPath(pdf);
                        QFile file(reportFile());
                        file.open(QIODevice::ReadOnly);
                        TextReportRequest request;
                        return PrintTextReportUnattended(reportSettings(), control, file, request);
                    }});
    list.push_back({"Qt's writer, glyph runs as the preview paints them", [](const QString& pdf) {
                        KeptQtControl control;
                        layOut(control);
                        QPdfWriter writer(pdf);
                        writer.setResolution(1440);
                        writer.setPageLayout(
                            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
                        QPainter painter(&writer);
                        for (int p = 1; p <= control.pageCount(); ++p) {
                            if (p > 1)
                                writer.newPage();
                            control.paintPage(painter, p);
                        }
                        return painter.end();
                    }});
    list.push_back({"Qt's writer, a text a line with letter spacing", [](const QString& pdf) {
                        LineCapture capture;
                        layOut(capture);
                        PrintFont font(QStringLiteral("Courier New"), 9.75, false);
                        QFont qfont = font.font();
                        qfont.setLetterSpacing(QFont::AbsoluteSpacing, kPitch - font.glyph(u'x').advance);
                        QPdfWriter writer(pdf);
                        writer.setResolution(1440);
                        writer.setPageLayout(
                            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
                        QPainter painter(&writer);
                        painter.setFont(qfont);
                        int page = 1;
                        for (const LineCapture::Line& l : capture.lines) {
                            for (; page < l.page; ++page)
                                writer.newPage();
                            painter.drawText(QPointF(l.x, l.top + font.ascent()), l.text);
                        }
                        return painter.end();
                    }});
#ifdef HAVE_LIBHARU
    list.push_back({"libharu, embedded TrueType, a text a line with character spacing", [](const QString& pdf) {
                        LineCapture capture;
                        layOut(capture);
                        PrintFont font(QStringLiteral("Courier New"), 9.75, false);
                        HPDF_Doc doc = HPDF_New(nullptr, nullptr);
                        HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
                        const char* name = HPDF_LoadTTFontFromFile(
                            doc, QFile::encodeName(fontFile(QStringLiteral("Courier New"))).constData(), HPDF_TRUE);
                        HPDF_Font hfont = HPDF_GetFont(doc, name, "WinAnsiEncoding");
                        HPDF_Page page = nullptr;
                        int number = 0;
                        for (const LineCapture::Line& l : capture.lines) {
                            while (number < l.page) {
                                if (page)
                                    HPDF_Page_EndText(page);
                                page = HPDF_AddPage(doc);
                                HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
                                HPDF_Page_BeginText(page);
                                HPDF_Page_SetFontAndSize(page, hfont, 9.75);
                                HPDF_Page_SetCharSpace(page, HPDF_REAL((kPitch - font.glyph(u'x').advance) / 20));
                                ++number;
                            }
                            HPDF_Page_TextOut(page, HPDF_REAL(l.x / 20), HPDF_REAL(792 - (l.top + font.ascent()) / 20),
                                l.text.toLatin1().constData());
                        }
                        if (page)
                            HPDF_Page_EndText(page);
                        const bool saved = HPDF_SaveToFile(doc, QFile::encodeName(pdf).constData()) == HPDF_OK;
                        HPDF_Free(doc);
                        return saved;
                    }});
#endif
#ifdef HAVE_PODOFO
    list.push_back({"PoDoFo, subset TrueType, a text a line with character spacing", [](const QString& pdf) {
                        LineCapture capture;
                        layOut(capture);
                        PrintFont font(QStringLiteral("Courier New"), 9.75, false);
                        PoDoFo::PdfMemDocument doc;
                        PoDoFo::PdfFont* pfont = doc.CreateFontSubset("Liberation Mono", false, false, false,
                            PoDoFo::PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                            QFile::encodeName(fontFile(QStringLiteral("Courier New"))).constData());
                        if (!pfont)
                            return false;
                        pfont->SetFontSize(9.75f);
                        // In per cent of the font size.
                        pfont->SetFontCharSpace(float((kPitch - font.glyph(u'x').advance) / 20 * 100 / 9.75));
                        PoDoFo::PdfPainter painter;
                        int number = 0;
                        for (const LineCapture::Line& l : capture.lines) {
                            while (number < l.page) {
                                if (number > 0)
                                    painter.FinishPage();
                                painter.SetPage(doc.CreatePage(
                                    PoDoFo::PdfPage::CreateStandardPageSize(PoDoFo::ePdfPageSize_Letter)));
                                painter.SetFont(pfont);
                                ++number;
                            }
                            painter.DrawText(l.x / 20, 792 - (l.top + font.ascent()) / 20,
                                PoDoFo::PdfString(l.text.toLatin1().constData()));
                        }
                        painter.FinishPage();
                        doc.Write(QFile::encodeName(pdf).constData());
                        return true;
                    }});
#endif
    return list;
}

void BM_PdfWriter(benchmark::State& state)
{
    const std::vector<Writer> list = writers();
    const Writer& writer = list[std::size_t(state.range(0))];
    state.SetLabel(writer.name);
    if (!installed(QStringLiteral("texttopdf"))) {
        state.SkipWithError("texttopdf is not installed");
        return;
    }
    const QString pdf = scratchFile("writer.pdf");
    std::vector<double> ratios;
    std::vector<double> own;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!writer.write(pdf)) {
            state.SkipWithError("the writer failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const Outcome anchor = runTexttopdf();
        if (!anchor.ok) {
            state.SkipWithError("texttopdf failed");
            return;
        }
        own.push_back(seconds);
        ratios.push_back(seconds / anchor.seconds);
    }
    state.counters["x_texttopdf"] = median(ratios);
    state.counters["pdf_MB"] = megabytes(pdf);
    char line[512];
    std::snprintf(line, sizeof line, "%s: %.3f s in process, %.2fx texttopdf; PDF %.2f MB", writer.name, median(own),
        median(ratios), megabytes(pdf));
    g_summary.emplace_back(line);
}

void writerArgs(benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < 3; ++i)
        b->Arg(i);
    int next = 3;
#ifdef HAVE_LIBHARU
    b->Arg(next++);
#endif
#ifdef HAVE_PODOFO
    b->Arg(next++);
#endif
}
BENCHMARK(BM_PdfWriter)->Apply(writerArgs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& line : g_summary)
        std::printf("%s\n", line.c_str());
    return 0;
}
