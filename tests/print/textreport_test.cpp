#include "print/textreport.h"

#include "fakes.h"
#include "recordingjobwindows.h"
#include "tempdrives.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

constexpr double kPitch = 8.0 * 1440.0 / 81.0;

QString reportPath()
{
    return QStringLiteral("C:\\REPORTS\\R.TXT");
}

class TextReportTest : public ::testing::Test {
protected:
    TextReportTest()
    {
        drives.writeFile(QStringLiteral("C:\\windows\\media\\music~16.wav"), "RIFF");
        ProgramSettings& s = tp.settings();
        s.PrinterFontName = QStringLiteral("Courier New");
        s.PrinterFontSize = 10;
        s.PreviewEnabled = false;
        request.fileName = reportPath();
        request.title = QStringLiteral("Printout For Bend Type: H51");
    }

    void writeReport(const QStringList& lines)
    {
        drives.writeFile(reportPath(), lines.join(QStringLiteral("\r\n")).toLatin1());
    }

    RecordingPrintControl& print(const QStringList& lines)
    {
        writeReport(lines);
        ended = PrintProgramReport(tp.program, windows, request).ended;
        return windows.last();
    }

    TempDrives drives;
    TestProgram tp;
    RecordingJobWindows windows;
    TextReportRequest request;
    TextReportOutcome::Ended ended = TextReportOutcome::Ended::Declined;
};

TEST_F(TextReportTest, AsksFirstAndDecliningPrintsNothing)
{
    writeReport({QStringLiteral("A")});
    tp.dialogs.answer(DialogAnswer::No);
    const TextReportOutcome outcome = PrintProgramReport(tp.program, windows, request);

    ASSERT_EQ(tp.dialogs.shown.size(), 1u);
    const ScriptedDialogs::Shown& q = tp.dialogs.shown[0];
    EXPECT_EQ(q.text,
        QStringLiteral("Do you want to continue ?\r\n\r\n\r\nClick YES below to proceed with:\r\n\r\n"
                       "Printout For Bend Type: H51"));
    EXPECT_EQ(q.title, request.title);
    EXPECT_EQ(q.buttons, DialogButtons::YesNo);
    EXPECT_EQ(q.icon, DialogIcon::Question);
    EXPECT_EQ(outcome.ended, TextReportOutcome::Ended::Declined);
    EXPECT_TRUE(outcome.printerDialog.Cancelled);
    EXPECT_EQ(windows.dialogsShown, 0);
    EXPECT_EQ(windows.controlsMade, 0);
}

TEST_F(TextReportTest, FillsThePrinterDialogSettings)
{
    tp.settings().PrinterFontName = QStringLiteral("Courier New");
    tp.settings().PrinterFontSize = 10;
    print({QStringLiteral("A")});
    EXPECT_EQ(windows.dialogSeen.DeviceName, QStringLiteral("Office Laser"));
    EXPECT_FALSE(windows.dialogSeen.Cancelled);
    EXPECT_EQ(windows.dialogSeen.Copies, 1);
    EXPECT_EQ(windows.dialogSeen.CaptionText, QStringLiteral("Portrait Printout"));
    EXPECT_EQ(windows.dialogSeen.FontText, QStringLiteral("Courier New   10 Point"));

    tp.settings().PrinterFontName = QStringLiteral("Courier");
    tp.settings().PrinterFontSize = 9.75;
    print({QStringLiteral("A")});
    EXPECT_EQ(windows.dialogSeen.FontText, QStringLiteral("Courier   9.75 Point"));
}

TEST_F(TextReportTest, CancellingTheDialogPrintsNothingAndPutsTheSavedStateBack)
{
    windows.onDialog = [](PrinterDialogSettings& d, RecordingPrintControl&) { d.Cancelled = true; };
    tp.program.savedPrinterState = {2, 14, QStringLiteral("Saved Font"), 4};
    RecordingPrintControl& control = print({QStringLiteral("A")});
    EXPECT_EQ(ended, TextReportOutcome::Ended::Cancelled);
    EXPECT_EQ(control.starts, 0);
    EXPECT_EQ(control.ends, 0);
    EXPECT_TRUE(control.prints.empty());
    EXPECT_EQ(windows.previewsShown, 0);
    EXPECT_EQ(control.orientation(), 2);
    EXPECT_EQ(control.fontSize(), 14);
    EXPECT_EQ(control.fontName(), QStringLiteral("Saved Font"));
    EXPECT_EQ(control.copies(), 4);
}

TEST_F(TextReportTest, StartsTheDocumentAndPrintsAtOnceWithThePreviewOff)
{
    tp.settings().PrintControlOption = 7;
    RecordingPrintControl& control = print({QStringLiteral("A"), QStringLiteral("\f"), QStringLiteral("B")});
    EXPECT_EQ(ended, TextReportOutcome::Ended::Done);
    const QMap<int, double> kept{{34, 0}, {9, 0}, {91, 0}, {50, 0}, {52, 0}, {51, 0}, {49, 360}, {20, 7}};
    EXPECT_EQ(control.kept, kept);
    EXPECT_EQ(control.orientation(), 1);
    EXPECT_EQ(control.documentName, request.title);
    EXPECT_FALSE(control.preview());
    EXPECT_EQ(control.starts, 1);
    EXPECT_EQ(control.ends, 1);
    ASSERT_EQ(control.prints.size(), 1u);
    EXPECT_EQ(control.prints[0].from, 1);
    EXPECT_EQ(control.prints[0].to, 2);
    EXPECT_EQ(windows.previewsShown, 0);
    // The state saved after the dialog is what the control held then.
    EXPECT_EQ(tp.program.savedPrinterState.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(tp.program.savedPrinterState.PageFormat, 1);
}

TEST_F(TextReportTest, ShowsThePreviewInsteadOfPrintingWhenItIsOn)
{
    tp.settings().PreviewEnabled = true;
    windows.onDialog = [](PrinterDialogSettings& d, RecordingPrintControl&) { d.Copies = 3; };
    RecordingPrintControl& control = print({QStringLiteral("A")});
    EXPECT_EQ(windows.previewsShown, 1);
    // The preview offers the copies the dialog left.
    EXPECT_EQ(windows.previewCopies, 3);
    EXPECT_EQ(control.ends, 1);
    EXPECT_TRUE(control.prints.empty());
    EXPECT_EQ(control.lineAt(1, 720), QStringLiteral("A"));
}

TEST_F(TextReportTest, CopiesFromTheDialogGoToTheControlWithTheirHandling)
{
    struct Case {
        qint16 copies;
        bool copyHandlingFlag;
        int maxCopies;
        int expectedCopies;
        std::vector<int> expectedHandling;
    };
    const Case cases[] = {
        {1, false, 99, 1, {}},
        {3, false, 99, 3, {1}},
        {3, true, 99, 3, {0}},
        // A copy count that the control refuses leaves the handling alone.
        {3, false, 2, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        RecordingJobWindows jobWindows;
        tp.settings().CopyHandlingFlag = c.copyHandlingFlag;
        jobWindows.onDialog = [&](PrinterDialogSettings& d, RecordingPrintControl& control) {
            d.Copies = c.copies;
            control.maxCopies = c.maxCopies;
        };
        writeReport({QStringLiteral("A")});
        PrintProgramReport(tp.program, jobWindows, request);
        RecordingPrintControl& control = jobWindows.last();
        ASSERT_EQ(control.prints.size(), 1u);
        EXPECT_EQ(control.prints[0].copies, c.expectedCopies);
        EXPECT_EQ(control.copyHandlingCalls, c.expectedHandling);
        // Put back at the end of the job.
        EXPECT_EQ(control.copies(), 1);
    }
}

TEST_F(TextReportTest, DeviceChosenInTheDialogIsPrintedOn)
{
    windows.onDialog = [](PrinterDialogSettings&, RecordingPrintControl& control) {
        control.setDevice(QStringLiteral("Label Printer"));
    };
    RecordingPrintControl& control = print({QStringLiteral("A")});
    ASSERT_EQ(control.prints.size(), 1u);
    EXPECT_EQ(control.prints[0].device, QStringLiteral("Label Printer"));
}

TEST_F(TextReportTest, FormFeedOnItsOwnLineKeepsFollowingBlankLinesOnTheOldPage)
{
    request.ruling = true;
    RecordingPrintControl& control = print({QStringLiteral("A"), QStringLiteral("\f"), QString(), QStringLiteral("  "),
        QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_EQ(control.pageCount(), 2);
    EXPECT_EQ(control.lineAt(1, 3 * 240), QStringLiteral("A"));
    EXPECT_EQ(control.lineAt(2, 3 * 240), QStringLiteral("B"));
    EXPECT_EQ(control.lineAt(2, 4 * 240), QStringLiteral("C"));
    // The form feed line and the blank lines take rows 4 to 6 of page 1, so its even rows are boxed.
    ASSERT_EQ(control.boxes.size(), 3u);
    EXPECT_EQ(control.boxes[0].page, 1);
    EXPECT_EQ(control.boxes[0].y1, 4 * 240 - 36);
    EXPECT_EQ(control.boxes[1].page, 1);
    EXPECT_EQ(control.boxes[1].y1, 6 * 240 - 36);
    EXPECT_EQ(control.boxes[2].page, 2);
    EXPECT_EQ(control.boxes[2].y1, 4 * 240 - 36);
}

TEST_F(TextReportTest, FormFeedAtTheEndOfALineBreaksAfterIt)
{
    RecordingPrintControl& control = print({QStringLiteral("AB\f"), QStringLiteral("C\f\f"), QStringLiteral("D")});
    EXPECT_EQ(control.pageCount(), 3);
    EXPECT_EQ(control.lineAt(1, 720), QStringLiteral("AB"));
    EXPECT_EQ(control.lineAt(2, 720), QStringLiteral("C"));
    EXPECT_EQ(control.lineAt(3, 720), QStringLiteral("D"));
}

TEST_F(TextReportTest, PageLimitStopsReadingAtTheLineThatWouldStartTheNextPage)
{
    request.pageLimit = 1;
    // Had the marker after B been read, its code would have been printed on page 1 at once.
    RecordingPrintControl& control
        = print({QStringLiteral("A\f"), QStringLiteral("B"), QStringLiteral("~~LLLCXY,RED,BLUE"), QStringLiteral("C")});
    EXPECT_EQ(control.pageCount(), 1);
    ASSERT_EQ(control.texts.size(), 1u);
    EXPECT_EQ(control.texts[0].text, QStringLiteral("A"));
    ASSERT_EQ(control.prints.size(), 1u);
    EXPECT_EQ(control.prints[0].to, 1);
}

TEST_F(TextReportTest, FullPageTakesOneMoreLineThenBreaks)
{
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("L%1").arg(i);
    RecordingPrintControl& control = print(lines);
    EXPECT_EQ(control.pageCount(), 2);
    // Row 57 (13680 twips) is the first below 13608; the line after it still goes on the page.
    EXPECT_EQ(control.lineAt(1, 57 * 240), QStringLiteral("L55"));
    EXPECT_EQ(control.lineAt(1, 58 * 240), QStringLiteral("L56"));
    EXPECT_EQ(control.lineAt(2, 3 * 240), QStringLiteral("L57"));
    EXPECT_EQ(control.lineAt(2, 6 * 240), QStringLiteral("L60"));
}

// A printer that prints less of the page than Letter less a quarter inch a side: the page takes fewer
// rows, every row with its box within the printable height, and the rest go on the next pages.
TEST_F(TextReportTest, APrinterWithLessRoomGetsFewerRowsAPageAndLosesNone)
{
    constexpr double kPrintable = 10000;
    windows.onDialog = [](PrinterDialogSettings&, RecordingPrintControl& control) { control.printable = kPrintable; };
    request.ruling = true;
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines << QStringLiteral("L%1").arg(i);
    RecordingPrintControl& control = print(lines);
    // Rows 3 to 39 a page: row 38 is the first below the page bottom, and one more row follows it.
    EXPECT_EQ(control.pageCount(), 3);
    EXPECT_EQ(control.lineAt(1, 39 * 240), QStringLiteral("L37"));
    EXPECT_EQ(control.lineAt(2, 3 * 240), QStringLiteral("L38"));
    EXPECT_EQ(control.lineAt(3, 28 * 240), QStringLiteral("L100"));
    for (const auto& t : control.texts)
        EXPECT_LE(t.y + 240, kPrintable) << t.text.toStdString();
    ASSERT_FALSE(control.boxes.empty());
    for (const auto& b : control.boxes)
        EXPECT_LE(std::max(b.y1, b.y2), kPrintable);
}

// Blank lines move no print position, so the page fills by rows read, not by where text was last drawn.
TEST_F(TextReportTest, BlankRunsFillThePageAndNoTextFallsOffIt)
{
    struct Case {
        const char* name;
        int before;
        int blanks;
        int after;
        // Page and row of the first and of the last line after the blanks.
        int firstPage, firstRow, lastPage, lastRow;
        int pages;
    };
    const Case cases[] = {
        {"a short run stays on the page", 3, 20, 2, 1, 26, 1, 27, 1},
        {"a long run carries the text over", 3, 100, 2, 2, 3, 2, 4, 2},
        {"blanks up to the row before last", 3, 52, 2, 1, 58, 2, 3, 2},
        {"blanks ending two rows before the last", 3, 51, 2, 1, 57, 1, 58, 1},
        {"a run longer than a page", 0, 200, 1, 2, 3, 2, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.ruling = true;
        QStringList lines;
        for (int i = 1; i <= c.before; ++i)
            lines << QStringLiteral("B%1").arg(i);
        for (int i = 0; i < c.blanks; ++i)
            lines << QString();
        for (int i = 1; i <= c.after; ++i)
            lines << QStringLiteral("A%1").arg(i);
        RecordingPrintControl& control = print(lines);
        EXPECT_EQ(control.pageCount(), c.pages);
        EXPECT_EQ(control.lineAt(c.firstPage, c.firstRow * 240), QStringLiteral("A1"));
        EXPECT_EQ(control.lineAt(c.lastPage, c.lastRow * 240), QStringLiteral("A%1").arg(c.after));
        for (const auto& t : control.texts)
            EXPECT_LE(t.y, 58 * 240) << t.text.toStdString();
        for (const auto& b : control.boxes)
            EXPECT_LE(b.y1, 58 * 240 - 36);
        // Blanks alone start no page: every page after the first carries text.
        for (int p = 2; p <= control.pageCount(); ++p)
            EXPECT_FALSE(control.textsOn(p).empty()) << p;
    }
}

TEST_F(TextReportTest, CharactersSitOnTheirColumnsNudgedByTheirNeighbours)
{
    RecordingPrintControl& control = print({QStringLiteral("Wi.")});
    ASSERT_EQ(control.texts.size(), 3u);
    // W = 180, i = . = 40, and the edge letter E = 100 twips wide at 10 points.
    EXPECT_DOUBLE_EQ(control.texts[0].x, 1 * kPitch + 100.0 / 4 - 40.0 / 4 - 180.0 / 2);
    EXPECT_DOUBLE_EQ(control.texts[1].x, 2 * kPitch + 180.0 / 4 - 40.0 / 4 - 40.0 / 2);
    EXPECT_DOUBLE_EQ(control.texts[2].x, 3 * kPitch + 40.0 / 4 - 100.0 / 4 - 40.0 / 2);
    for (const auto& t : control.texts) {
        EXPECT_EQ(t.y, 720);
        EXPECT_EQ(t.font, QStringLiteral("Courier New"));
        EXPECT_EQ(t.size, 10);
        EXPECT_FALSE(t.bold);
    }
}

TEST_F(TextReportTest, LongLinesRunOnAtTheSamePitchAndBlanksHoldColumns)
{
    const QString hundred = QString(100, u'x');
    RecordingPrintControl& control
        = print({hundred, QStringLiteral("   AB"), QStringLiteral("AB"), QStringLiteral("AB  ") + QChar(0) + QChar(0)});
    const auto line1 = std::vector(control.texts.begin(), control.texts.begin() + 100);
    for (int i = 1; i < 100; ++i)
        EXPECT_NEAR(line1[i].x - line1[i - 1].x, kPitch, 1e-9);
    EXPECT_DOUBLE_EQ(line1[99].x, 100 * kPitch - 50);
    EXPECT_GT(line1[99].x, 8 * 1440);

    EXPECT_EQ(control.lineAt(1, 4 * 240), QStringLiteral("   AB"));
    auto xOfA = [&](double y) {
        for (const auto& t : control.texts) {
            if (t.y == y && t.text == u"A")
                return t.x;
        }
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(xOfA(4 * 240), xOfA(5 * 240) + 3 * kPitch);
    // Trailing blanks and NULs are not printed.
    EXPECT_EQ(control.lineAt(1, 6 * 240), QStringLiteral("AB"));
}

// A line is cut at 64 KiB and the rest of it dropped: also when its end is read in the same block as its
// cut, which is how a file arrives, and not only when it comes in small pieces.
TEST_F(TextReportTest, AnOverlongLineIsCutAtTheSamePlaceWhereverItsEndFalls)
{
    constexpr int kCut = 64 * 1024;
    RecordingPrintControl& control = print({QString(100'000, u'A'), QString(200'000, u'B'), QStringLiteral("C")});
    EXPECT_EQ(control.lineAt(1, 3 * 240), QString(kCut, u'A'));
    EXPECT_EQ(control.lineAt(1, 4 * 240), QString(kCut, u'B'));
    EXPECT_EQ(control.lineAt(1, 5 * 240), QStringLiteral("C"));
}

TEST_F(TextReportTest, RulingBoxesEvenRowsOrEveryWrittenRow)
{
    const QStringList lines{QStringLiteral("r3"), QStringLiteral("r4"), QString(), QStringLiteral("r6"),
        QStringLiteral("r7"), QString(), QStringLiteral("r9")};
    struct Case {
        bool rowSelection;
        qint16 firstRuledRow;
        std::vector<int> rows;
        double above;
    };
    const Case cases[] = {
        {false, 4, {4, 6, 8}, 36},
        {false, 7, {8}, 36},
        // Row 3 is never even, so a first ruled row below it changes nothing.
        {false, 1, {4, 6, 8}, 36},
        {true, 4, {4, 6, 7, 9}, 120},
        {true, 1, {3, 4, 6, 7, 9}, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowSelection << " " << c.firstRuledRow);
        request.ruling = true;
        request.rowSelection = c.rowSelection;
        request.firstRuledRow = c.firstRuledRow;
        RecordingPrintControl& control = print(lines);
        ASSERT_EQ(control.boxes.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const double y = c.rows[i] * 240;
            EXPECT_EQ(control.boxes[i].x1, 0);
            EXPECT_EQ(control.boxes[i].x2, 11232);
            EXPECT_EQ(control.boxes[i].y1, y - c.above);
            EXPECT_EQ(control.boxes[i].y2, y - c.above + 480);
            EXPECT_EQ(control.boxes[i].style, 1);
        }
    }
    request.ruling = false;
    EXPECT_TRUE(print(lines).boxes.empty());
}

struct CornerText {
    QString text;
    double x;
    double y;
    double size;
    PrintColour colour;
};

struct MarkerCase {
    const char* marker;
    bool blackOnly;
    QStringList userColours;
    std::vector<CornerText> expected;
};

constexpr PrintColour kRed{255, 0, 35};
constexpr PrintColour kBlue{50, 100, 225};
constexpr PrintColour kGreen{50, 155, 100};
constexpr PrintColour kBlack{0, 0, 0};

class CornerCodeTest : public TextReportTest, public ::testing::WithParamInterface<MarkerCase> { };

TEST_P(CornerCodeTest, IsPlacedSizedAndColouredByItsMarker)
{
    const MarkerCase& c = GetParam();
    tp.settings().BlackOnly = c.blackOnly;
    for (int i = 0; i < c.userColours.size(); ++i)
        tp.settings().UserColours[i] = c.userColours[i];
    RecordingPrintControl& control
        = print({QStringLiteral("first"), QString::fromLatin1(c.marker), QStringLiteral("next")});

    std::vector<RecordingPrintControl::Text> corner;
    for (const auto& t : control.texts) {
        if (t.font == u"Arial")
            corner.push_back(t);
    }
    ASSERT_EQ(corner.size(), c.expected.size());
    for (size_t i = 0; i < corner.size(); ++i) {
        EXPECT_EQ(corner[i].text, c.expected[i].text);
        EXPECT_DOUBLE_EQ(corner[i].x, c.expected[i].x * 1440);
        EXPECT_DOUBLE_EQ(corner[i].y, c.expected[i].y * 1440);
        EXPECT_EQ(corner[i].size, c.expected[i].size);
        EXPECT_EQ(corner[i].colour, c.expected[i].colour);
        EXPECT_TRUE(corner[i].bold);
        EXPECT_EQ(corner[i].page, 1);
    }
    // The marker takes no row, and the report font is back for the next line.
    EXPECT_EQ(control.lineAt(1, 4 * 240), QStringLiteral("next"));
    for (const auto& t : control.textsOn(1)) {
        if (t.y == 4 * 240) {
            EXPECT_EQ(t.font, QStringLiteral("Courier New"));
            EXPECT_EQ(t.size, 10);
            EXPECT_FALSE(t.bold);
            EXPECT_EQ(t.colour, kBlack);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Markers, CornerCodeTest,
    ::testing::Values(
        MarkerCase{"~~LLLCAB,RED,BLUE", false, {}, {{"A", 6.6, 1.125, 42, kRed}, {"B", 7.1, 1.125, 42, kBlue}}},
        MarkerCase{
            "text before ~~LLLCAB,RED,BLUE", false, {}, {{"A", 6.6, 1.125, 42, kRed}, {"B", 7.1, 1.125, 42, kBlue}}},
        MarkerCase{"~~LLLCABC,RED,BLUE", false, {}, {{"ABC", 6.4, 1.2, 24, kBlack}}},
        // A blank after the marker belongs to the code.
        MarkerCase{"~~LLLC AB,RED,BLUE", false, {}, {{" AB", 6.4, 1.2, 24, kBlack}}},
        MarkerCase{"~~LLLCAB,,", false, {}, {{"AB", 6.8, 1.125, 42, kBlack}}},
        MarkerCase{"~~LLLCAB,RED,red ", false, {}, {{"AB", 6.8, 1.125, 42, kRed}}},
        MarkerCase{"~~LLLCA,GREEN,BLUE", false, {}, {{"A", 6.8, 1.125, 42, kGreen}}},
        // Without a second comma the colour after the first one is the second colour.
        MarkerCase{"~~LLLCA,RED", false, {}, {{"A", 6.8, 1.125, 42, kBlack}}},
        MarkerCase{"~~LLLCAB,RED", false, {}, {{"A", 6.6, 1.125, 42, kBlack}, {"B", 7.1, 1.125, 42, kRed}}},
        MarkerCase{"~~LLLCAB", false, {}, {}}, MarkerCase{"~~LLLC", false, {}, {}},
        MarkerCase{"~~LLLCAB,RED,BLUE", true, {}, {{"A", 6.6, 1.125, 42, kBlack}, {"B", 7.1, 1.125, 42, kBlack}}},
        MarkerCase{"~~LLLCAB,RED,BLUE", false, {QString(), QStringLiteral("RED,0,0,255")},
            {{"A", 6.6, 1.125, 42, {0, 0, 255}}, {"B", 7.1, 1.125, 42, kBlue}}},
        MarkerCase{"~~LLLCAB,RED,BLUE", true, {QStringLiteral("RED,0,0,255"), QStringLiteral("BLACK,10,20,30")},
            {{"A", 6.6, 1.125, 42, {10, 20, 30}}, {"B", 7.1, 1.125, 42, {10, 20, 30}}}},
        // Apostrophes are dropped from fields, halves go to even and values outside 0 to 255 to the nearest end.
        MarkerCase{"~~LLLCAB,RED,BLUE", false, {QStringLiteral("'RED','300',-5, 12.5"), QStringLiteral("BLUE,1")},
            {{"A", 6.6, 1.125, 42, {255, 0, 12}}, {"B", 7.1, 1.125, 42, {1, 0, 0}}}},
        MarkerCase{"~~LLLCAB,PINK,BLUE", false, {}, {{"A", 6.6, 1.125, 42, kBlack}, {"B", 7.1, 1.125, 42, kBlue}}}));

TEST_F(TextReportTest, LaterMarkerTakesEffectAtTheNextPageStart)
{
    RecordingPrintControl& control
        = print({QStringLiteral("~~LLLCAB,RED,BLUE"), QStringLiteral("x"), QStringLiteral("~~LLLCCD,GREEN,GREEN"),
            QStringLiteral("y\f"), QStringLiteral("z"), QStringLiteral("\f"), QStringLiteral("w")});
    EXPECT_EQ(control.lineAt(1, 720), QStringLiteral("x"));
    EXPECT_EQ(control.lineAt(1, 960), QStringLiteral("y"));
    EXPECT_EQ(control.lineAt(1, 1620), QStringLiteral("AB"));
    EXPECT_EQ(control.lineAt(2, 1620), QStringLiteral("CD"));
    EXPECT_EQ(control.lineAt(3, 1620), QStringLiteral("CD"));
    for (const auto& t : control.textsOn(2)) {
        if (t.y == 1620) {
            EXPECT_EQ(t.colour, kGreen);
        }
    }
}

TEST_F(TextReportTest, FormFeedOnAMarkerLineMakesNoBreak)
{
    RecordingPrintControl& control
        = print({QStringLiteral("\f~~LLLCAB,RED,BLUE"), QStringLiteral("x"), QStringLiteral("y")});
    EXPECT_EQ(control.pageCount(), 1);
    EXPECT_EQ(control.lineAt(1, 720), QStringLiteral("x"));
    EXPECT_EQ(control.lineAt(1, 960), QStringLiteral("y"));
}

TEST_F(TextReportTest, RefusedReportFontLeavesCourierAt12AfterACornerCode)
{
    tp.settings().PrinterFontName = QStringLiteral("No Such Font");
    tp.settings().PrinterFontSize = 0;
    RecordingPrintControl* control = nullptr;
    windows.onDialog = [&](PrinterDialogSettings&, RecordingPrintControl& c) {
        c.refusedFonts << QStringLiteral("No Such Font");
        control = &c;
    };
    print({QStringLiteral("before"), QStringLiteral("~~LLLCAB,RED,BLUE"), QStringLiteral("after")});
    ASSERT_NE(control, nullptr);
    for (const auto& t : control->texts) {
        if (t.y == 720) {
            EXPECT_EQ(t.font, QStringLiteral("Arial"));
        }
        if (t.y == 960) {
            EXPECT_EQ(t.font, QStringLiteral("courier"));
            EXPECT_EQ(t.size, 12);
        }
    }
    // The state saved before the job is put back: the font the control held after the dialog.
    EXPECT_EQ(control->fontName(), QStringLiteral("Arial"));
}

TEST_F(TextReportTest, ReportThatCannotBeOpenedIsNamedAndNothingIsPrinted)
{
    tp.dialogs.answer(DialogAnswer::Yes);
    EXPECT_EQ(PrintProgramReport(tp.program, windows, request).ended, TextReportOutcome::Ended::NotRead);
    ASSERT_EQ(tp.dialogs.shown.size(), 2u);
    EXPECT_TRUE(tp.dialogs.shown[1].text.startsWith(QStringLiteral("Could not open the report C:\\REPORTS\\R.TXT: ")))
        << tp.dialogs.shown[1].text.toStdString();
    EXPECT_EQ(tp.dialogs.shown[1].icon, DialogIcon::Critical);
    EXPECT_EQ(tp.sound.played.size(), 1u);
    EXPECT_EQ(windows.last().starts, 0);
    EXPECT_TRUE(windows.last().prints.empty());

    // A folder in its place cannot be read either.
    drives.makeFolder(reportPath());
    PrintProgramReport(tp.program, windows, request);
    EXPECT_TRUE(windows.last().prints.empty());
    EXPECT_EQ(tp.dialogs.shown.size(), 4u);
}

TEST_F(TextReportTest, LinesMayEndInCrLfCrOrLfAndBytesAreWindows1252)
{
    drives.writeFile(reportPath(), "A\r\nB\rC\nD\x80\xe9\r\n\r\nE");
    PrintProgramReport(tp.program, windows, request);
    RecordingPrintControl& control = windows.last();
    EXPECT_EQ(control.lineAt(1, 3 * 240), QStringLiteral("A"));
    EXPECT_EQ(control.lineAt(1, 4 * 240), QStringLiteral("B"));
    EXPECT_EQ(control.lineAt(1, 5 * 240), QStringLiteral("C"));
    EXPECT_EQ(control.lineAt(1, 6 * 240), QStringLiteral("D\u20ac\u00e9"));
    EXPECT_EQ(control.lineAt(1, 8 * 240), QStringLiteral("E"));
}

TEST_F(TextReportTest, UnattendedPrintingAsksNothing)
{
    QByteArray bytes("one\r\n\f\r\ntwo\r\n");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RecordingPrintControl control;
    control.setDevice(QStringLiteral("PDF file"));
    QString error;
    ASSERT_TRUE(PrintTextReportUnattended(tp.settings(), control, buffer, request, &error));
    EXPECT_TRUE(tp.dialogs.shown.empty());
    ASSERT_EQ(control.prints.size(), 1u);
    EXPECT_EQ(control.prints[0].from, 1);
    EXPECT_EQ(control.prints[0].to, 2);
    EXPECT_EQ(control.prints[0].device, QStringLiteral("PDF file"));
    EXPECT_EQ(control.lineAt(2, 720), QStringLiteral("two"));
}

} // namespace
