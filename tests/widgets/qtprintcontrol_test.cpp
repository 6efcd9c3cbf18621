#include "pdf/printsettings.h"
#include "print/textreport.h"
#include "state/programsettings.h"
#include "widgets/printpreviewview.h"
#include "widgets/qtprintcontrol.h"

#include "pdf/pdfprintcontrol.h"

#include "poppler.h"
#include "scriptedmodalrunner.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr double kPitch = 8.0 * 1440.0 / 81.0;

QString poppler(const QString& tool, const QStringList& args)
{
    return Poppler::run(tool, args);
}

class QtPrintControlTest : public ::testing::Test {
protected:
    QtPrintControlTest()
    {
        settings.PrinterFontName = QStringLiteral("Courier New");
        settings.PrinterFontSize = 10;
        request.title = QStringLiteral("Printout For Bend Type: H51");
        pdf = dir.filePath(QStringLiteral("out.pdf"));
    }
    bool print(const QByteArray& report)
    {
        QByteArray bytes = report;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        control.setDevice(QtPrintControl::pdfDeviceName());
        control.setPdfOutputPath(pdf);
        return PrintTextReportUnattended(settings, control, buffer, request, &error);
    }
    void requirePoppler()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) is not installed";
    }

    QTemporaryDir dir;
    QString pdf;
    ProgramSettings settings;
    TextReportRequest request;
    QtPrintControl control;
    QString error;
};

TEST_F(QtPrintControlTest, ReportBecomesALetterSizePdfWithTheTextOnTheRightPages)
{
    requirePoppler();
    ASSERT_TRUE(print("FIRST PAGE TEXT\r\n  indented line\r\n~~LLLCAB,RED,BLUE\r\n\f\r\nSECOND PAGE TEXT\r\n"))
        << error.toStdString();

    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts (letter)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Printout For Bend Type: H51"))) << info.toStdString();

    const QString page1 = poppler(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
            QStringLiteral("-")});
    const QString page2 = poppler(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), pdf,
            QStringLiteral("-")});
    EXPECT_TRUE(page1.contains(QStringLiteral("FIRST PAGE TEXT"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("indented line")));
    EXPECT_TRUE(page1.contains(QStringLiteral("AB")) || page1.contains(QStringLiteral("A B")));
    EXPECT_FALSE(page1.contains(QStringLiteral("SECOND")));
    EXPECT_FALSE(page1.contains(QStringLiteral("LLLC")));
    EXPECT_TRUE(page2.contains(QStringLiteral("SECOND PAGE TEXT"))) << page2.toStdString();
}

TEST_F(QtPrintControlTest, EveryCharacterLandsOnItsColumnInThePdf)
{
    requirePoppler();
    ASSERT_TRUE(print("WIDE   iii\r\n"));
    const QString html = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Words with their boxes in points: the first word starts where its first character was placed.
    QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                           "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<QRegularExpressionMatch> words;
    for (auto it = word.globalMatch(html); it.hasNext();)
        words << it.next();
    ASSERT_EQ(words.size(), 2) << html.toStdString();

    // Courier's stand-in is monospaced, so the neighbours' nudges cancel: x = column * pitch - width / 2,
    // from the page grid's origin inside the printable area.
    const double origin = kPrintableMargin + kPrintInset;
    const double w = control.textWidth(u"W");
    EXPECT_NEAR(words[0].captured(1).toDouble(), (origin + 1 * kPitch - w / 2) / 20, 0.1);
    EXPECT_NEAR(words[1].captured(1).toDouble(), (origin + 8 * kPitch - w / 2) / 20, 0.1);
    // The row's top is 0.5 inch (36 points) below the origin; the text hangs below it.
    EXPECT_NEAR(words[0].captured(2).toDouble(), 36 + origin / 20, 1.5);
}

// The pages the preview shows and the printers print are the ones the PDF file device writes: the same
// pages, texts and places as the command-line tool's PDF.
TEST_F(QtPrintControlTest, PdfDeviceWritesThePagesAsTheCommandLinePdfDoes)
{
    requirePoppler();
    const QByteArray report = "Bend Deduct 1        AB=90*(PI/180)\r\n  Leg (A) \\ hook  Wi.\r\n~~LLLCAB,RED,BLUE\r\n"
                              "\f\r\nSECOND PAGE\r\n";
    for (const char* font : {"Courier New", "Arial"}) {
        SCOPED_TRACE(font);
        settings.PrinterFontName = QString::fromLatin1(font);
        request.ruling = true;
        ASSERT_TRUE(print(report)) << error.toStdString();
        QByteArray bytes = report;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        PdfPrintControl cli;
        const QString cliPdf = dir.filePath(QStringLiteral("cli.pdf"));
        cli.setOutputPath(cliPdf);
        ASSERT_TRUE(PrintTextReportUnattended(settings, cli, buffer, request, &error)) << error.toStdString();

        EXPECT_EQ(control.pageCount(), cli.pageCount());
        const std::vector<Poppler::Word> device = Poppler::words(pdf);
        const std::vector<Poppler::Word> tool = Poppler::words(cliPdf);
        ASSERT_EQ(device.size(), tool.size());
        ASSERT_FALSE(device.empty());
        for (std::size_t i = 0; i < device.size(); ++i) {
            EXPECT_EQ(device[i].page, tool[i].page);
            EXPECT_EQ(device[i].text, tool[i].text);
            EXPECT_NEAR(device[i].xMin, tool[i].xMin, 0.5) << device[i].text.toStdString();
            EXPECT_NEAR(device[i].yMin, tool[i].yMin, 0.5) << device[i].text.toStdString();
        }
        EXPECT_EQ(Poppler::run(QStringLiteral("pdffonts"), {pdf}).count(QStringLiteral(" yes yes yes ")), 2);
    }
}

TEST_F(QtPrintControlTest, MeasuresWithTheFontsRealMetrics)
{
    control.startDoc();
    control.setFontName(QStringLiteral("Arial"));
    control.setFontSize(10);
    const double i = control.textWidth(u"i");
    const double m = control.textWidth(u"M");
    EXPECT_GT(m, 2 * i);
    // Liberation Sans's M is 0.833 em: 166.6 twips at 10 points.
    EXPECT_NEAR(m, 166.6, 1);
    control.setFontSize(20);
    EXPECT_NEAR(control.textWidth(u"M"), 2 * m, 0.05);
    EXPECT_NEAR(control.textWidth(u"iM"), 2 * (i + m), 0.05);
    control.setFontBold(true);
    EXPECT_GT(control.textWidth(u"M"), 2 * m - 0.01);

    // Control characters measure nothing and print nothing; settings that cannot be taken are refused.
    EXPECT_EQ(control.textWidth(QString(QChar(9))), 0);
    EXPECT_FALSE(control.setFontSize(0));
    EXPECT_NE(control.status(), 0);
    EXPECT_FALSE(control.setFontName(QStringLiteral(" ")));
    EXPECT_EQ(control.fontName(), QStringLiteral("Arial"));
    EXPECT_TRUE(control.setCopies(2));
    EXPECT_EQ(control.status(), 0);
    EXPECT_FALSE(control.setDevice(QStringLiteral("No Such Printer")));
    EXPECT_EQ(control.device(), control.devices().constFirst());
    EXPECT_EQ(control.devices().constLast(), QtPrintControl::pdfDeviceName());
}

TEST_F(QtPrintControlTest, CopiesAndTheirOrderGoIntoThePdf)
{
    requirePoppler();
    control.setCopies(2);
    control.setCopyHandling(0);
    ASSERT_TRUE(print("one\r\n\f\r\ntwo\r\n"));
    EXPECT_TRUE(
        poppler(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
    const QString second = poppler(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), pdf,
            QStringLiteral("-")});
    EXPECT_TRUE(second.contains(QStringLiteral("one")));

    // A range outside the document prints nothing and is no failure.
    QFile::remove(pdf);
    EXPECT_TRUE(control.printPages(3, 9));
    EXPECT_TRUE(control.printPages(1, 0));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(QtPrintControlTest, UnwritablePdfIsAFailureWithItsReason)
{
    QStringList reported;
    control.setErrorReporter([&](const QString& e) { reported << e; });
    pdf = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    EXPECT_FALSE(print("text\r\n"));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not write the PDF file "))) << error.toStdString();
    EXPECT_EQ(reported, QStringList{error});
}

TEST_F(QtPrintControlTest, PdfDeviceAsksWhereProposingANameFromTheTitle)
{
    ScriptedModalRunner runner;
    QtPrintControl asking(&runner);
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));
    QString proposed;
    runner.push([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        EXPECT_TRUE(fd.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(fd.acceptMode(), QFileDialog::AcceptSave);
        proposed = fd.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        fd.selectFile(chosen);
        static_cast<QDialog&>(fd).accept();
    });
    runner.push([](QDialog& d) { d.reject(); });
    asking.setDocumentName(QStringLiteral("Printout For Bend Type: H51"));
    asking.setDevice(QtPrintControl::pdfDeviceName());
    asking.setPreview(true);
    asking.startDoc();
    asking.printText(u"x");
    asking.endDoc();
    EXPECT_TRUE(asking.printPages(1, 1));
    EXPECT_EQ(proposed, QStringLiteral("Printout For Bend Type H51.pdf"));
    EXPECT_TRUE(QFile::exists(chosen));
    // Cancelling the question prints nothing.
    QFile::remove(chosen);
    EXPECT_TRUE(asking.printPages(1, 1));
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(QtPrintControlTest, ViewShowsOneOrAllPagesAndZoomsByDoubleClicks)
{
    control.setPreview(true);
    control.startDoc();
    for (int p = 1; p <= 6; ++p) {
        if (p > 1)
            control.newPage();
        control.printText(u"page");
    }
    control.endDoc();
    std::unique_ptr<QWidget> widget(control.createView(nullptr));
    auto* view = static_cast<PrintPreviewView*>(widget.get());
    view->resize(800, 600);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));

    control.setCurrentPage(3);
    view->repaint();
    EXPECT_EQ(view->pagesPainted(), QList<int>{3});
    control.setDisplayMode(1);
    view->repaint();
    EXPECT_EQ(view->pagesPainted(), (QList<int>{1, 2, 3, 4, 5, 6}));

    control.setDisplayMode(3);
    const double start = view->zoom();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton);
    EXPECT_GT(view->zoom(), start);
    QTest::mouseDClick(view->viewport(), Qt::RightButton);
    QTest::mouseDClick(view->viewport(), Qt::RightButton);
    EXPECT_LT(view->zoom(), start);
}

} // namespace
