/*
 * Tests the file viewer at two levels. The ViewerTest cases write a file to a temporary drive,
 * fill in the viewer settings and open the real window through ShowFileViewer, with a scripted
 * runner that inspects it while it is open. The later cases call the functions beneath it
 * directly: ReadFileViewerText turns bytes into lines, FileViewerCells cuts a line into cells, and
 * LayOutFileViewerGrid works out columns and grid size in twips. Settings must be in place before
 * the viewer is opened, as each opening reads them anew.
 */
#include "print/fileviewerlayout.h"
#include "windows/frmviewfilebig.h"

#include "fakes.h"
#include "scriptedmodalrunner.h"
#include "tempdrives.h"
#include "trickledevice.h"
#include "widgets/screen.h"
#include "widgets/spreadgrid.h"

#include "widgets/screenfonts.h"
#include <QApplication>
#include <QBuffer>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QString kFile = QStringLiteral("C:\\REPORTS\\VIEW.TXT");

// The last line ends in CR LF too, so count lines give exactly count rows and no empty one after
// them.
QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "Line " + QByteArray::number(i) + " of the file\r\n";
    return bytes;
}

class ViewerTest : public ::testing::Test {
protected:
    ViewerTest()
    {
        drives.writeFile(QStringLiteral("C:\\windows\\media\\music~16.wav"), "RIFF");
        tp.program.viewer.ViewFileName = kFile;
        tp.program.viewer.ViewTitle = QStringLiteral("BEND TYPE H51");
    }

    // Shows the viewer and runs `look` while it is open; the runner closes it afterwards.
    void view(const std::function<void(frmViewfilebig&, SpreadGrid&)>& look)
    {
        // The checks live in a callback. If the runner never called it they would all be skipped
        // and the test would pass, so the flag proves that it ran.
        bool looked = false;
        // This only queues the callback; ShowFileViewer below runs it. That happens before view
        // returns, so capturing locals by reference holds.
        runner.push([&](QDialog& d) {
            looked = true;
            auto& viewer = static_cast<frmViewfilebig&>(d);
            SpreadGrid* grid = viewer.findChild<SpreadGrid*>(QStringLiteral("zgrid"));
            // Leaves the callback only, before a null grid is dereferenced.
            ASSERT_NE(grid, nullptr);
            look(viewer, *grid);
        });
        ShowFileViewer(tp.program, runner);
        EXPECT_TRUE(looked);
    }

    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList texts;
        // Rows and columns of the grid count from 1, and text takes the column first.
        for (int r = 1; r <= grid.maxRows(); ++r)
            texts << grid.text(col, r);
        return texts;
    }

    // Declared first, so the drives are set up before the program and outlive it.
    TempDrives drives;
    TestProgram tp;
    ScriptedModalRunner runner;
};

TEST_F(ViewerTest, PrintoutSettingsShowEachLineWholeInOneLockedColumnOverTheWholeScreen)
{
    QByteArray bytes = numberedLines(11);
    // A printout's page break stands on a line of its own and keeps its row.
    bytes.insert(bytes.indexOf("Line 6"), "\f\r\n");
    // 75 characters filled with dots and two blanks make 77. The blanks at the end show that a
    // line is not trimmed, and 77 still fits the column's limit of 80.
    bytes.replace("Line 2 of the file", QByteArray("Line 2 ").leftJustified(75, '.') + "  ");
    drives.writeFile(kFile, bytes);

    view([&](frmViewfilebig& v, SpreadGrid& grid) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("BEND TYPE H51  --  View File, then Click on X to Exit"));
        // The window with its frame covers the screen.
        EXPECT_EQ(v.frameGeometry(),
            QRect(0, 0, Screen::toPixelsX(Screen::screenWidthTwips()), Screen::toPixelsY(Screen::screenHeightTwips())));

        ASSERT_EQ(grid.maxRows(), 12);
        ASSERT_EQ(grid.maxCols(), 1);
        QStringList expected;
        // The text ends in a line feed, so split gives a thirteenth, empty piece, which mid drops.
        // chopped then takes off the CR that split leaves on each line.
        for (const QByteArray& line : bytes.split('\n').mid(0, 12))
            expected << QString::fromLatin1(line.chopped(1));
        EXPECT_EQ(column(grid, 1), expected);
        EXPECT_EQ(grid.text(1, 6), QStringLiteral("\f"));
        EXPECT_EQ(grid.text(1, 2).size(), 77);
        for (int r = 1; r <= 12; ++r)
            EXPECT_TRUE(grid.isLocked(1, r)) << r;
        EXPECT_EQ(grid.maxEditLength(1), 80);
        EXPECT_NEAR(grid.columnWidthChars(1), 81, 1.5);
        EXPECT_EQ(grid.font().family(), ScreenFontFamily(QStringLiteral("courier")));
        EXPECT_EQ(grid.font().pointSizeF(), 10);
        // The designed left edge and width stay; the height follows the window.
        EXPECT_EQ(grid.geometry(), Screen::twipsRect(240, 120, 11535, Screen::toTwipsY(v.height()) - 720));

        // The button is shown only when ViewEnterToExit is set. Without it Return leaves the
        // window open, as checked below.
        EXPECT_TRUE(v.findChild<QPushButton*>(QStringLiteral("cmdExit"))->isHidden());
        // Typing does not change a line.
        grid.setFocus();
        grid.setActiveCell(1, 1);
        QTest::keyClicks(&grid, QStringLiteral("xyz"));
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(grid.text(1, 1), expected[0]);
        EXPECT_TRUE(v.isVisible());
    });
    EXPECT_TRUE(tp.dialogs.shown.empty());
}

TEST_F(ViewerTest, EscapeClosesTheWindowWithOrWithoutItsExitButton)
{
    drives.writeFile(kFile, numberedLines(3));
    for (const bool exitButton : {false, true}) {
        tp.program.viewer.ViewEnterToExit = exitButton;
        view([&](frmViewfilebig& v, SpreadGrid& grid) {
            QApplication::setActiveWindow(&v);
            grid.setFocus();
            // The key goes to the grid and not to the dialog, so the grid must not swallow it.
            QTest::keyClick(&grid, Qt::Key_Escape);
            EXPECT_FALSE(v.isVisible()) << exitButton;
        });
    }
}

TEST_F(ViewerTest, SplitColumnsTakeTheirWidthsAndTheLineItsPieces)
{
    drives.writeFile(kFile, "ABCDEFGHIJKLMN\r\nABC\r\n");
    tp.program.viewer.ViewSplit1 = 10;
    view([&](frmViewfilebig& v, SpreadGrid& grid) {
        ASSERT_EQ(grid.maxCols(), 2);
        // A split at 10 cuts the 14 letters into 10 and 4. The second line ends before the split,
        // which leaves its second cell empty, but that cell is locked like the others.
        EXPECT_EQ(column(grid, 1), QStringList({QStringLiteral("ABCDEFGHIJ"), QStringLiteral("ABC")}));
        EXPECT_EQ(column(grid, 2), QStringList({QStringLiteral("KLMN"), QString()}));
        EXPECT_EQ(grid.maxEditLength(1), 10);
        EXPECT_EQ(grid.maxEditLength(2), 80);
        EXPECT_TRUE(grid.isLocked(2, 2));
        // A split grid starts near the window's edge and fills its width.
        const double width = Screen::toTwipsX(v.width());
        EXPECT_EQ(grid.geometry().left(), Screen::toPixelsX(28.8));
        EXPECT_EQ(grid.geometry().width(), Screen::toPixelsX(width - 216));
    });
}

TEST_F(ViewerTest, FitHeightFitsTheWindowToTheLinesAndAWidthLimitNarrowsIt)
{
    drives.writeFile(kFile, numberedLines(10));
    tp.program.viewer.ViewFitHeight = true;
    tp.program.viewer.ViewTop = 300;
    tp.program.viewer.ViewLeft = 450;
    tp.program.viewer.ViewMaxWidth = 6000;
    view([&](frmViewfilebig& v, SpreadGrid& grid) {
        // 3787.2 twips is not a whole number of pixels, so the height may be off by up to one
        // pixel.
        EXPECT_NEAR(Screen::toTwipsY(v.frameGeometry().height()), 3787.2, Screen::twipsPerPixelY());
        EXPECT_NEAR(Screen::toTwipsX(v.frameGeometry().width()), 6000, Screen::twipsPerPixelX());
        EXPECT_EQ(v.pos(), QPoint(Screen::toPixelsX(450), Screen::toPixelsY(300)));
        EXPECT_EQ(grid.geometry().height(), Screen::toPixelsY(Screen::toTwipsY(v.height()) - 720));
        EXPECT_EQ(grid.maxRows(), 10);
    });

    // A limit wider than the screen is ignored; the window as wide as the screen ends at its edge.
    tp.program.viewer.ViewMaxWidth = Screen::screenWidthTwips() + 15;
    view([&](frmViewfilebig& v, SpreadGrid&) {
        EXPECT_EQ(v.frameGeometry().left(), Screen::toPixelsX(450));
        // QRect::right is left plus width less 1, hence the 1 added. With its left edge at 450
        // twips the window is cut to what is left of the screen and does not run over the edge.
        EXPECT_EQ(v.frameGeometry().right() + 1, Screen::toPixelsX(Screen::screenWidthTwips()));
    });
}

TEST_F(ViewerTest, MissingFileIsToldAndTheWindowOpensEmpty)
{
    tp.program.viewer.ViewFileName = QStringLiteral("C:\\REPORTS\\GONE.TXT");
    view([&](frmViewfilebig& v, SpreadGrid& grid) {
        // A missing file does not keep the window from opening: view would fail if the callback
        // had not run.
        EXPECT_EQ(grid.maxRows(), 0);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("BEND TYPE H51  --  View File, then Click on X to Exit"));
    });
    ASSERT_EQ(tp.dialogs.shown.size(), 1u);
    EXPECT_EQ(tp.dialogs.shown[0].text, QStringLiteral("file missing"));
    EXPECT_EQ(tp.dialogs.shown[0].title, QGuiApplication::applicationDisplayName());
    EXPECT_EQ(tp.dialogs.shown[0].buttons, DialogButtons::Ok);
}

TEST_F(ViewerTest, FileOfTooManyLinesShowsNoneAndSaysWhy)
{
    // One line over the limit, at three bytes a line, stays far below the size limit, so it is the
    // line count that is refused. The whole file is refused; its first lines are not shown either.
    drives.writeFile(kFile, QByteArray("x\r\n").repeated(kFileViewerMaxLines + 1));
    view([&](frmViewfilebig&, SpreadGrid& grid) { EXPECT_EQ(grid.maxRows(), 0); });
    ASSERT_EQ(tp.dialogs.shown.size(), 1u);
    EXPECT_EQ(
        tp.dialogs.shown[0].text, QStringLiteral("C:\\REPORTS\\VIEW.TXT has more than 32767 lines, too many to show."));
    EXPECT_EQ(tp.sound.played.size(), 1);
}

TEST_F(ViewerTest, EnterToExitShowsTheButtonAtTheTopAndEnterClosesTheWindow)
{
    drives.writeFile(kFile, numberedLines(3));
    tp.program.viewer.ViewEnterToExit = true;
    bool closedByEnter = false;
    // Queued by hand and not through view, because this test needs the dialog's result after it
    // was closed by the key.
    runner.push([&](QDialog& d) {
        QApplication::setActiveWindow(&d);
        // A widget has the focus only in an active window, so hasFocus and focusWidget below
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("BEND TYPE H51  --  View File, then Press ENTER KEY to Exit"));
        auto* exit = d.findChild<QPushButton*>(QStringLiteral("cmdExit"));
        ASSERT_TRUE(exit->isVisible());
        EXPECT_EQ(exit->text(), QStringLiteral("Press Enter"));
        EXPECT_EQ(exit->y(), 0);
        EXPECT_EQ(exit->x(), d.width() - exit->width() - Screen::toPixelsX(360));
        EXPECT_TRUE(exit->hasFocus());

        auto* grid = d.findChild<SpreadGrid*>(QStringLiteral("zgrid"));
        // The model counts from 0, unlike the grid's own methods, so this is the first cell of the
        // second row.
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The caption follows the focus: once the click has taken it from the button, it no longer
        // says that Enter is to be pressed.
        EXPECT_EQ(exit->text(), QStringLiteral("EXIT"));

        // Sent to whichever widget the click left with the focus. Enter has to close the window
        // from there too.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Read before the runner gets to close the dialog itself. Accepted tells Enter from a
        // closing by Escape, which rejects a QDialog.
        closedByEnter = !d.isVisible() && d.result() == QDialog::Accepted;
    });
    ShowFileViewer(tp.program, runner);
    EXPECT_TRUE(closedByEnter);
}

TEST_F(ViewerTest, EachUseReadsTheSettingsAndTheFileAfresh)
{
    drives.writeFile(kFile, numberedLines(2));
    // A QPointer turns null when its object is destroyed, which shows that the first window is
    // gone and cannot lend its state to the second.
    QPointer<QDialog> first;
    view([&](frmViewfilebig& v, SpreadGrid& grid) {
        first = &v;
        EXPECT_EQ(grid.maxRows(), 2);
    });
    EXPECT_TRUE(first.isNull());

    drives.writeFile(QStringLiteral("C:\\OTHER.TXT"), "ABCDEFGHIJKLMN\r\n");
    tp.program.viewer.ViewFileName = QStringLiteral("C:\\OTHER.TXT");
    tp.program.viewer.ViewTitle = QStringLiteral("OTHER");
    tp.program.viewer.ViewSplit1 = 4;
    // The second split is a position in the line, not a width: after ABCD the middle cell runs
    // only to the sixth letter, EF.
    tp.program.viewer.ViewSplit2 = 6;
    view([&](frmViewfilebig& v, SpreadGrid& grid) {
        EXPECT_EQ(v.windowTitle(), QStringLiteral("OTHER  --  View File, then Click on X to Exit"));
        ASSERT_EQ(grid.maxCols(), 3);
        EXPECT_EQ(grid.text(1, 1), QStringLiteral("ABCD"));
        EXPECT_EQ(grid.text(2, 1), QStringLiteral("EF"));
        EXPECT_EQ(grid.text(3, 1), QStringLiteral("GHIJKLMN"));
    });
    // The viewer leaves the settings as the caller set them.
    EXPECT_EQ(tp.program.viewer.ViewSplit2, 6);
    EXPECT_EQ(tp.program.viewer.ViewFileName, QStringLiteral("C:\\OTHER.TXT"));
}

// ---- The rules apart from the window

struct CellsCase {
    qint16 split1;
    qint16 split2;
    const char* line;
    QStringList cells;
};

// With 3 and 7 the cells are letters 1 to 3, 4 to 7 and the rest. A second split without a first
// is ignored. With 7 and 3 the last cell still starts after letter 3, so DEFG stands in both the
// first and the last cell.
TEST(FileViewerCells, SplitTheLineAtTheSplitPositions)
{
    const std::vector<CellsCase> cases = {
        {0, 0, "ABCDEFGHIJKLMN", {QStringLiteral("ABCDEFGHIJKLMN")}},
        {0, 5, "ABCDEFGHIJKLMN", {QStringLiteral("ABCDEFGHIJKLMN")}},
        {10, 0, "ABCDEFGHIJKLMN", {QStringLiteral("ABCDEFGHIJ"), QStringLiteral("KLMN")}},
        {3, 7, "ABCDEFGHIJKLMN", {QStringLiteral("ABC"), QStringLiteral("DEFG"), QStringLiteral("HIJKLMN")}},
        {3, 7, "AB", {QStringLiteral("AB"), QString(), QString()}},
        // Splits out of order give an empty middle column rather than a failure.
        {7, 3, "ABCDEFGHIJKLMN", {QStringLiteral("ABCDEFG"), QString(), QStringLiteral("DEFGHIJKLMN")}},
    };
    for (const CellsCase& c : cases) {
        FileViewerSettings settings;
        settings.ViewSplit1 = c.split1;
        settings.ViewSplit2 = c.split2;
        EXPECT_EQ(FileViewerCells(settings, QString::fromLatin1(c.line)), c.cells) << c.split1 << "/" << c.split2;
    }
}

struct ColumnsCase {
    qint16 split1;
    qint16 split2;
    qint16 lineWidth;
    // Width and limit of each column.
    std::vector<std::pair<int, int>> columns;
    // False means that the layout gives no left edge, and the grid keeps its designed place;
    // gridWidth is then not compared.
    bool movesGrid;
    double gridWidth;
};

// A line width sets the last column and a limit two less, such as 60 and 58, unless there are two
// splits: then the last column stays at 80 and 80. The middle column is the difference, 25 less 10
// is 15. The grid's width is the window less 216, or less 1224 when a line width is given, so
// 12000 gives 11784 or 10776. A width of 60 without splits moves nothing.
TEST(FileViewerGridLayout, LaterColumnRulesTakeThePlaceOfEarlierOnes)
{
    const double window = 12000;
    const std::vector<ColumnsCase> cases = {
        {0, 0, 0, {{81, 80}}, false, 0},
        {0, 0, 60, {{60, 58}}, false, 0},
        {0, 0, 100, {{100, 98}}, true, window - 1224},
        {10, 0, 0, {{10, 10}, {81, 80}}, true, window - 216},
        {10, 0, 50, {{10, 10}, {50, 48}}, true, window - 1224},
        {10, 25, 50, {{10, 10}, {15, 15}, {80, 80}}, true, window - 1224},
        {10, 25, 0, {{10, 10}, {15, 15}, {80, 80}}, true, window - 216},
    };
    for (const ColumnsCase& c : cases) {
        FileViewerSettings settings;
        settings.ViewSplit1 = c.split1;
        settings.ViewSplit2 = c.split2;
        settings.ViewLineWidth = c.lineWidth;
        const FileViewerGridLayout layout = LayOutFileViewerGrid(settings, window, 9000, 7);
        const std::string name
            = std::to_string(c.split1) + "/" + std::to_string(c.split2) + "/" + std::to_string(c.lineWidth);
        EXPECT_EQ(layout.rows, 7) << name;
        EXPECT_EQ(layout.height, 9000 - 720) << name;
        // Fatal, because the loop below indexes both lists.
        ASSERT_EQ(layout.columns.size(), c.columns.size()) << name;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            EXPECT_EQ(layout.columns[i].widthChars, c.columns[i].first) << name << " column " << i + 1;
            EXPECT_EQ(layout.columns[i].maxLength, c.columns[i].second) << name << " column " << i + 1;
        }
        EXPECT_EQ(layout.left.has_value(), c.movesGrid) << name;
        if (c.movesGrid) {
            EXPECT_EQ(*layout.left, 28.8) << name;
            EXPECT_EQ(*layout.width, c.gridWidth) << name;
        }
    }
}

// The middle column would be 5 less 20, or -15 wide. The layout then leaves width and limit unset
// but keeps the column, so the count still matches the three cells of a line.
TEST(FileViewerGridLayout, ASplitColumnOfNegativeWidthKeepsTheGridsOwnWidth)
{
    FileViewerSettings settings;
    settings.ViewSplit1 = 20;
    settings.ViewSplit2 = 5;
    const FileViewerGridLayout layout = LayOutFileViewerGrid(settings, 12000, 9000, 1);
    ASSERT_EQ(layout.columns.size(), 3u);
    EXPECT_FALSE(layout.columns[1].widthChars.has_value());
    EXPECT_FALSE(layout.columns[1].maxLength.has_value());
}

struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

// CR LF is one line end, not two, and an end after the last line adds no empty line, while blank
// lines between are kept. An empty file gives no lines at all. Byte 0x80 becomes the euro sign,
// which tells Windows-1252 from Latin-1. The NUL case states its length of 8, as the literal would
// otherwise stop at the NUL.
TEST(ReadFileViewerText, LinesEndAtCrLfCrOrLfAndAreWindows1252)
{
    const std::vector<ReadCase> cases = {
        {"empty", "", {}},
        {"crlf", "one\r\ntwo\r\n", {QStringLiteral("one"), QStringLiteral("two")}},
        {"no end on the last line", "one\r\ntwo", {QStringLiteral("one"), QStringLiteral("two")}},
        {"lone lf and cr", "one\ntwo\rthree", {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}},
        {"blank lines", "\r\n\r\nx\r\n", {QString(), QString(), QStringLiteral("x")}},
        {"code page", "caf\xe9 \x80\r\n", {QStringLiteral("caf\u00e9 \u20ac")}},
        {"nul and form feed", QByteArray("a\0b\r\n\f\r\n", 8),
            {QStringView(u"a\0b", 3).toString(), QStringLiteral("\f")}},
    };
    for (const ReadCase& c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        const FileViewerText text = ReadFileViewerText(buffer, QStringLiteral("F"));
        EXPECT_EQ(text.status, FileViewerText::Status::Read) << c.name;
        EXPECT_EQ(text.lines, c.lines) << c.name;
    }
}

TEST(ReadFileViewerText, AFileHandedOverInPiecesIsReadWhole)
{
    // A read that returns less than was asked for is not the end of the file, and a line may be
    // spread over several reads.
    TrickleDevice device("first line\r\nsecond\rthird\n", 3);
    const FileViewerText text = ReadFileViewerText(device, QStringLiteral("piecemeal.txt"));
    EXPECT_EQ(text.status, FileViewerText::Status::Read);
    EXPECT_EQ(
        text.lines, (QStringList{QStringLiteral("first line"), QStringLiteral("second"), QStringLiteral("third")}));
}

TEST(ReadFileViewerText, TooManyLinesOrBytesGiveNoLines)
{
    const auto read = [](const QByteArray& bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return ReadFileViewerText(buffer, QStringLiteral("C:\\R.TXT"));
    };
    // The limit itself is still allowed. One x more, even without a line end, counts as a further
    // line and is refused.
    EXPECT_EQ(read(QByteArray("x\r\n").repeated(kFileViewerMaxLines)).lines.size(), kFileViewerMaxLines);
    EXPECT_EQ(
        read(QByteArray("x\r\n").repeated(kFileViewerMaxLines) + "x").status, FileViewerText::Status::TooManyLines);

    // A single line without an end, so that only the size can be the reason. The name passed to
    // the reader appears in the message.
    const FileViewerText big = read(QByteArray(kFileViewerMaxBytes + 1, 'x'));
    EXPECT_EQ(big.status, FileViewerText::Status::TooLarge);
    EXPECT_TRUE(big.lines.isEmpty());
    EXPECT_EQ(big.problem, QStringLiteral("C:\\R.TXT is larger than 32 MB, too large to show."));
}

} // namespace
