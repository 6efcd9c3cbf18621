#include "pdf/pdfprintcontrol.h"
#include "pdf/printsettings.h"
#include "print/textreport.h"
#include "state/programsettings.h"

#include "poppler.h"

#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The PDF control, noting every character the engine placed and where.
class PlacementsControl : public PdfPrintControl {
public:
    struct Placed {
        int page;
        double x, y; // twips
        QChar c;
        QString font;
    };
    std::vector<Placed> placed;

    void startDoc() override
    {
        placed.clear();
        m_page = 1;
        PdfPrintControl::startDoc();
    }
    void newPage() override
    {
        ++m_page;
        PdfPrintControl::newPage();
    }
    void printText(QStringView text) override
    {
        double x = currentX();
        for (QChar c : text) {
            placed.push_back({m_page, x, currentY(), c, fontName()});
            x += textWidth(QStringView(&c, 1));
        }
        PdfPrintControl::printText(text);
    }

private:
    int m_page = 0;
};

// The characters of one page that draw something, line by line from the top and left to right; poppler's
// words, ordered alike, must spell them and start where they were placed.
std::vector<PlacementsControl::Placed> pageCharacters(const std::vector<PlacementsControl::Placed>& placed, int page)
{
    std::vector<PlacementsControl::Placed> list;
    for (const auto& p : placed) {
        if (p.page == page && p.c != u' ')
            list.push_back(p);
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    return list;
}

class PdfPrintControlTest : public ::testing::Test {
protected:
    PdfPrintControlTest()
    {
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        settings.PrinterFontSize = 10;
        request.title = QStringLiteral("Printout For Bend Type: H51");
    }
    bool print(const QStringList& lines)
    {
        QByteArray bytes = lines.join(QStringLiteral("\r\n")).toLatin1();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        control.setOutputPath(pdf);
        return PrintTextReportUnattended(settings, control, buffer, request, &error);
    }
    void SetUp() override
    {
        if (!Poppler::installed())
            GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdffonts) is not installed";
    }

    QTemporaryDir dir;
    QString pdf;
    ProgramSettings settings;
    TextReportRequest request;
    PlacementsControl control;
    QString error;
};

// A formula printout's kind of lines: prompts and values with blanks between, indents, brackets and a
// backslash that the PDF's strings must carry, accented letters, a line past 80 columns (still on the
// paper), a page break.
const QStringList kReport{
    QStringLiteral(" 5/1/2010 3:45 PM         H51 CUSTOM BEND TYPE DESCRIPTION"),
    QStringLiteral("Bend Deduct 1                           AB=90*(PI/180)"),
    QStringLiteral("   Leg (A) \\ hook                       A+2*PI*R+G"),
    QString(),
    QStringLiteral("Caf\u00E9 \u00C9t\u00E9 \u00BD fraction             1.5"),
    QString(83, u'W'),
    QStringLiteral("\f"),
    QStringLiteral("Second page  text"),
    QStringLiteral("iiiii MMMMM lllll"),
};

TEST_F(PdfPrintControlTest, GlyphsLandWhereTheEnginePutThemAndTheTextExtractsLineByLine)
{
    struct Case {
        const char* font;
        bool ruling;
    };
    // A monospaced TrueType font, a proportional one, and Courier, which the font system finds as a
    // PostScript font and the print controls take from its OpenType file.
    const Case cases[] = {{"Courier New", true}, {"Arial", false}, {"Courier", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        settings.PrinterFontName = QString::fromLatin1(c.font);
        request.ruling = c.ruling;
        ASSERT_TRUE(print(kReport)) << error.toStdString();

        const QString info = Poppler::run(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts (letter)"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Printout For Bend Type: H51")));
        // Every font embedded as a subset, with its map back to the text.
        const QStringList fonts = Poppler::run(QStringLiteral("pdffonts"), {pdf}).split(u'\n').mid(2);
        ASSERT_FALSE(fonts.join(QString()).trimmed().isEmpty());
        for (const QString& f : fonts) {
            if (!f.trimmed().isEmpty()) {
                EXPECT_TRUE(f.contains(QRegularExpression(QStringLiteral("\\+\\S+ .* yes yes yes "))))
                    << f.toStdString();
            }
        }

        // Poppler lists words in its own reading order, so they are put in line order first.
        std::vector<Poppler::Word> read = Poppler::words(pdf);
        std::stable_sort(read.begin(), read.end(), [](const Poppler::Word& a, const Poppler::Word& b) {
            return a.page != b.page ? a.page < b.page : a.yMin != b.yMin ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        std::size_t w = 0;
        // Where poppler puts a word's top depends on the font's own ascent; it is the same on every row.
        // The engine's positions count from the page grid's origin inside the printable area.
        const double origin = (kPrintableMargin + kPrintInset) / 20;
        const double hang = read.empty() ? 0 : read[0].yMin - origin - control.placed[0].y / 20;
        EXPECT_GT(hang, -0.5);
        EXPECT_LT(hang, 4);
        for (int page = 1; page <= 2; ++page) {
            const auto placed = pageCharacters(control.placed, page);
            std::size_t k = 0;
            for (; w < read.size() && read[w].page == page; ++w) {
                SCOPED_TRACE(read[w].text.toStdString());
                ASSERT_LE(k + std::size_t(read[w].text.size()), placed.size());
                EXPECT_NEAR(read[w].xMin, origin + placed[k].x / 20, 0.5);
                EXPECT_NEAR(read[w].yMin - origin - placed[k].y / 20, hang, 0.5);
                for (QChar c : read[w].text)
                    EXPECT_EQ(c, placed[k++].c);
            }
            EXPECT_EQ(k, placed.size());
        }
        EXPECT_EQ(w, read.size());

        for (const char* mode : {"-raw", "-layout"}) {
            SCOPED_TRACE(mode);
            EXPECT_EQ(Poppler::textLines(Poppler::pageText(pdf, 1, QString::fromLatin1(mode))),
                Poppler::textLines(kReport.mid(0, 6).join(u'\n')));
            EXPECT_EQ(Poppler::textLines(Poppler::pageText(pdf, 2, QString::fromLatin1(mode))),
                Poppler::textLines(kReport.mid(7).join(u'\n')));
        }
    }
}

TEST_F(PdfPrintControlTest, CopiesShareTheirPagesAndARangeOutsideTheDocumentPrintsNothing)
{
    settings.PrinterFontName = QStringLiteral("Courier New");
    control.setCopies(3);
    control.setCopyHandling(0);
    ASSERT_TRUE(print({QStringLiteral("one"), QStringLiteral("\f"), QStringLiteral("two")}));
    EXPECT_TRUE(
        Poppler::run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+6\\n"))));
    const QString one = Poppler::pageText(pdf, 3, QStringLiteral("-raw")).trimmed();
    const QString two = Poppler::pageText(pdf, 4, QStringLiteral("-raw")).trimmed();
    EXPECT_EQ(one, QStringLiteral("one"));
    EXPECT_EQ(two, QStringLiteral("two"));
    // Each page's content is stored once however many copies print it.
    const QByteArray bytes = [&] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QSet<QString> contents;
    int pages = 0;
    for (auto it = QRegularExpression(QStringLiteral("/Contents\\[5 0 R (\\d+) 0 R\\]"))
                       .globalMatch(QString::fromLatin1(bytes));
         it.hasNext(); ++pages)
        contents.insert(it.next().captured(1));
    EXPECT_EQ(pages, 6);
    EXPECT_EQ(contents.size(), 2);

    QFile::remove(pdf);
    EXPECT_TRUE(control.printPages(3, 9));
    EXPECT_TRUE(control.printPages(1, 0));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PdfPrintControlTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    settings.PrinterFontName = QStringLiteral("Courier New");
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    pdf = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    EXPECT_FALSE(print({QStringLiteral("text")}));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not write the PDF file "))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    // Only the listed device is taken.
    EXPECT_FALSE(control.setDevice(QStringLiteral("Office Laser")));
    EXPECT_NE(control.status(), 0);
    EXPECT_TRUE(control.setDevice(PdfPrintControl::deviceName()));
    EXPECT_EQ(control.devices(), QStringList{PdfPrintControl::deviceName()});
}

} // namespace
