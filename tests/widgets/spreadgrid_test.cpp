#include "widgets/screen.h"
#include "widgets/singleinstance.h"
#include "widgets/spreadgrid.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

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

// A mark is seen three ways, none of them colour alone: the icon, the tooltip that a hovering pointer
// shows, and the description a screen reader reads. Marking is no edit, and an edit keeps the mark for
// the program to set again.
TEST_F(SpreadGridTest, MarkedCellShowsItsTextToPointerAndScreenReader)
{
    QSignalSpy changes(&grid, &SpreadGrid::Change);
    grid.setText(2, 2, QStringLiteral("B+*D"));
    grid.setCellMark(2, 2, SpreadGrid::CellMark::Error, QStringLiteral("col 3: error: * follows +"));
    grid.setCellMark(2, 4, SpreadGrid::CellMark::Warning, QStringLiteral("col 1: warning: a blank"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(grid.text(2, 2), QStringLiteral("B+*D"));

    QTableWidgetItem* cell = grid.item(1, 1);
    const QIcon errorIcon = cell->data(Qt::DecorationRole).value<QIcon>();
    const QIcon warningIcon = grid.item(3, 1)->data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(errorIcon.isNull());
    ASSERT_FALSE(warningIcon.isNull());
    EXPECT_NE(errorIcon.pixmap(16).toImage(), warningIcon.pixmap(16).toImage());

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    QAccessibleInterface* described = table->tableInterface()->cellAt(1, 1);
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->text(QAccessible::Description), QStringLiteral("col 3: error: * follows +"));

    // The pointer resting on the cell shows the tooltip.
    const QRect rect = grid.visualItemRect(cell);
    QHelpEvent help(QEvent::ToolTip, rect.center(), grid.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(grid.viewport(), &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("col 3: error: * follows +"));
    QToolTip::hideText();

    typeInto(2, 2, QStringLiteral("B+D"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(grid.cellMark(2, 2), SpreadGrid::CellMark::Error);

    grid.clearCellMarks();
    EXPECT_EQ(grid.cellMark(2, 2), SpreadGrid::CellMark::None);
    EXPECT_EQ(grid.cellMark(2, 4), SpreadGrid::CellMark::None);
    EXPECT_TRUE(grid.item(1, 1)->data(Qt::ToolTipRole).isNull());
    EXPECT_TRUE(grid.item(1, 1)->data(Qt::BackgroundRole).isNull());
    EXPECT_EQ(changes.count(), 1);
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
