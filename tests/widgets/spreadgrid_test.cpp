#include "widgets/screen.h"
#include "widgets/singleinstance.h"
#include "widgets/spreadgrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SpreadGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.setMaxCols(2);
        grid.setMaxRows(5);
        grid.setMaxEditLength(2, 4);
        for (int r = 1; r <= 5; ++r)
            grid.setLocked(1, r, true);
        grid.resize(400, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }

    void typeInto(int col, int row, const QString& keys)
    {
        grid.setActiveCell(col, row);
        // The first key opens the cell's editor, which then has the focus.
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor commits through a queued call.
        QCoreApplication::processEvents();
    }

    SpreadGrid grid;
};

TEST_F(SpreadGridTest, ChangeOncePerUserEditAndNeverForProgramWrites)
{
    QSignalSpy changes(&grid, &SpreadGrid::Change);
    grid.setText(2, 3, QStringLiteral("prog"));
    EXPECT_EQ(changes.count(), 0);

    typeInto(2, 2, QStringLiteral("ab"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 2);
    EXPECT_EQ(changes[0][1].toInt(), 2);
    EXPECT_EQ(grid.text(2, 2), QStringLiteral("ab"));

    // Delete empties the cell as a user edit.
    grid.setActiveCell(2, 3);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(grid.text(2, 3), QString());
}

TEST_F(SpreadGridTest, LockedCellsAndMaximumLength)
{
    QSignalSpy changes(&grid, &SpreadGrid::Change);
    grid.setText(1, 1, QStringLiteral("prompt"));
    // Typing on the locked cell edits the row's unlocked cell, from the first key on.
    typeInto(1, 1, QStringLiteral("xx"));
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("prompt"));
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("xx"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 2);
    EXPECT_EQ(changes[0][1].toInt(), 1);

    typeInto(2, 1, QStringLiteral("abcdefg"));
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("abcd"));
}

TEST_F(SpreadGridTest, EnterMovesDownUnlessTheHandlerMovedTheCell)
{
    typeInto(2, 2, QStringLiteral("ab"));
    EXPECT_EQ(grid.activeRow(), 3);
    EXPECT_EQ(grid.activeCol(), 2);

    // Enter on the last row stays there.
    typeInto(2, 5, QStringLiteral("z"));
    EXPECT_EQ(grid.activeRow(), 5);

    QObject::connect(&grid, &SpreadGrid::Change, &grid, [this] { grid.setActiveCell(1, 1); });
    typeInto(2, 3, QStringLiteral("cd"));
    EXPECT_EQ(grid.activeRow(), 1);
    EXPECT_EQ(grid.activeCol(), 1);
}

TEST_F(SpreadGridTest, CopyAndPasteACell)
{
    QSignalSpy changes(&grid, &SpreadGrid::Change);
    grid.setText(2, 1, QStringLiteral("AB"));
    grid.setActiveCell(2, 1);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("AB"));
    grid.setActiveCell(2, 2);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.text(2, 2), QStringLiteral("AB"));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][1].toInt(), 2);

    // Pasted onto a locked cell it lands in the row's unlocked one: one line, longer than can be typed, so
    // that the handler can tell what it does not keep.
    QGuiApplication::clipboard()->setText(QStringLiteral("abcdefg\nsecond"));
    grid.setActiveCell(1, 4);
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid.text(2, 4), QStringLiteral("abcdefg"));
    EXPECT_EQ(changes.count(), 2);

    // Pasting what the cell holds already is no edit.
    QGuiApplication::clipboard()->setText(QStringLiteral("abcdefg"));
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(SpreadGridTest, CellsCountFromOneAndOutsideIsEmpty)
{
    grid.setText(1, 1, QStringLiteral("first"));
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("first"));
    EXPECT_EQ(grid.text(0, 1), QString());
    EXPECT_EQ(grid.text(1, 0), QString());
    EXPECT_EQ(grid.text(3, 1), QString());
    grid.setActiveCell(2, 4);
    EXPECT_EQ(grid.activeCol(), 2);
    EXPECT_EQ(grid.activeRow(), 4);
}

TEST(SpreadGridFocus, GotFocusWhenFocusComesFromOutside)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* grid = new SpreadGrid(&window);
    grid->setMaxCols(2);
    grid->setMaxRows(2);
    grid->move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QSignalSpy got(grid, &SpreadGrid::GotFocus);
    grid->setFocus();
    EXPECT_EQ(got.count(), 1);
    // Editing inside the grid and coming back is not a new arrival.
    grid->setActiveCell(2, 1);
    QTest::keyClick(grid, 'x');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->text(2, 1), QStringLiteral("x"));
    EXPECT_EQ(got.count(), 1);
    // Nor is focus coming back from another window, such as a message box.
    QWidget other;
    auto* otherEdit = new QLineEdit(&other);
    other.show();
    QApplication::setActiveWindow(&other);
    otherEdit->setFocus();
    QApplication::setActiveWindow(&window);
    grid->setFocus();
    EXPECT_EQ(got.count(), 1);
}

TEST(Screen, FifteenTwipsAPixelAt96Dpi)
{
    // The offscreen platform reports 96 DPI.
    EXPECT_DOUBLE_EQ(Screen::twipsPerPixelX(), 15.0);
    EXPECT_EQ(Screen::twipsRect(1560, 2130, 5820, 3525), QRect(104, 142, 388, 235));
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(QStringLiteral("bendario"), dir.path());
    ASSERT_TRUE(first->tryLock());
    {
        SingleInstance second(QStringLiteral("bendario"), dir.path());
        EXPECT_FALSE(second.tryLock());
    }
    first.reset();
    SingleInstance third(QStringLiteral("bendario"), dir.path());
    EXPECT_TRUE(third.tryLock());
}

} // namespace
