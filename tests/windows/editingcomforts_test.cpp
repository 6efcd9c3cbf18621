/*
 * Drives the main window with key events and checks editing: undo and redo, typing on a prompt,
 * the clipboard, going to a bend type by code, the help text and the layout. The fixture writes a
 * two-record library to the test drives, starts the window on it and picks H51, so each test
 * begins with that record in the grid. Edits go in through the grid. The undo tests compare
 * snapshots of grid, sheet and record, so a step that restores only one of the three fails. Key
 * helpers act on whatever widget has the focus, so the focus must be set first.
 */
#include "editor/mainlayout.h"
#include "mainwindowfixture.h"
#include "util/text.h"
#include "widgets/screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

const QString kStoredDeduct = QStringLiteral("CD=180*(PI/180)-ARCTAN(K/H)");

// H51 holds a bend deduct in the radian form that the tidy-up gives.
class EditingComforts : public MainWindowTest {
protected:
    void SetUp() override
    {
        // Records count from 1 here: A1 is record 1 and H51 is record 2, which h51() relies on.
        BendTypeLibrary library(2);
        library[1].setTypeName(QStringLiteral("A1"));
        library[2].setTypeName(QStringLiteral("H51"));
        library[2].setBendDeduct(1, kStoredDeduct);
        library[2].setLengthFormula(QStringLiteral("A+B"));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteBendTypeLibrary(buffer, library);
        drives.writeFile(kParmsPath, SetupSheet());
        drives.writeFile(kLibraryPath, buffer.data());
        startWithFiles();
        pick(QStringLiteral("H51"));
        // Starting and picking may show boxes of their own; dropping them lets the tests count
        // from zero.
        t.dialogs.shown.clear();
    }

    // A reference into the window's live library, so it shows each edit at once; shot() copies it
    // to keep a state.
    BendTypeRecord& h51() { return window->library()[2]; }
    QStringList sheetLines()
    {
        QStringList lines;
        for (int n = 1; n <= EditingSheet::kLines; ++n)
            lines << window->sheet().line(n);
        return lines;
    }
    // Joins prompt and value of each row with a bar, so a changed prompt shows up in a comparison
    // as well as a changed value.
    QStringList cells()
    {
        QStringList texts;
        for (int r = 1; r <= grid()->maxRows(); ++r)
            texts << grid()->text(1, r) + u'|' + grid()->text(2, r);
        return texts;
    }
    // One state seen from three sides. The defaulted comparison needs all three equal, so a grid
    // that looks right over a wrong record still fails.
    struct Shot {
        QStringList cells;
        QStringList lines;
        BendTypeRecord record;
        bool operator==(const Shot&) const = default;
    };
    Shot shot() { return {cells(), sheetLines(), h51()}; }

    // Sends the keys to the focus widget, which must exist, then runs pending events so that the
    // checks see the finished result.
    void keys(const QKeySequence& sequence)
    {
        QTest::keySequence(QApplication::focusWidget(), sequence);
        QCoreApplication::processEvents();
    }
    void undo() { keys(QKeySequence(Qt::CTRL | Qt::Key_Z)); }
};

TEST_F(EditingComforts, UndoAndRedoRestoreEveryStepExactly)
{
    const Shot start = shot();
    EXPECT_EQ(grid()->text(2, 8), kStoredDeduct);

    typeInto(9, QStringLiteral("ab=90"));
    const Shot afterFirst = shot();
    // Row 8 already holds the stored deduct, so undoing this edit has to bring back that text and
    // not an empty cell.
    typeInto(8, QStringLiteral("x"));
    const Shot afterSecond = shot();
    EXPECT_EQ(TrimAll(h51().bendDeduct(1)), QStringLiteral("X"));

    grid()->setFocus();
    undo();
    EXPECT_EQ(shot(), afterFirst);
    EXPECT_EQ(grid()->text(2, 8), kStoredDeduct);
    undo();
    EXPECT_EQ(shot(), start);
    undo(); // nothing more to undo
    EXPECT_EQ(shot(), start);

    // Both redo shortcuts are covered: Ctrl+Y repeats the first edit, Ctrl+Shift+Z the second.
    keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(shot(), afterFirst);
    keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EXPECT_EQ(shot(), afterSecond);
    EXPECT_TRUE(t.dialogs.shown.empty());

    // A new edit after an undo ends what could be redone.
    undo();
    // The undo just before left the edit of row 8 ready for redo; this edit of row 10 must discard
    // it.
    typeInto(10, QStringLiteral("bc=45"));
    EXPECT_FALSE(window->canRedoEdit());
}

TEST_F(EditingComforts, OneStepHoldsEverythingAnEditChangedAndShowsNoMessageAgain)
{
    const Shot start = shot();
    // Too long for row 3: the tail LLM moves to row 4 and one box is shown. Undo must therefore
    // take back both rows in a single step.
    typeInto(3, QStringLiteral("A+B+C+D+E+F+G+H+J+K+LLM"));
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    const Shot split = shot();
    EXPECT_EQ(grid()->text(2, 4), QStringLiteral("LLM"));

    grid()->setFocus();
    undo();
    EXPECT_EQ(shot(), start);
    keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(shot(), split);

    typeInto(17, QStringLiteral("AB=90"));
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    undo();
    EXPECT_EQ(shot(), split);
    EXPECT_EQ(t.dialogs.shown.size(), 2u) << "no box runs again on undo";
}

TEST_F(EditingComforts, HistoryStartsAfreshForAnotherBendType)
{
    typeInto(9, QStringLiteral("ab=90"));
    EXPECT_TRUE(window->canUndoEdit());
    pick(QStringLiteral("A1"));
    // A copy of the whole library, so an undo that reached back into H51 would show although A1 is
    // the one picked.
    const BendTypeLibrary before = window->library();
    grid()->setFocus();
    undo();
    EXPECT_TRUE(window->library() == before);
    EXPECT_FALSE(window->canUndoEdit());

    // And when something else refills the grid.
    typeInto(1, QStringLiteral("h"));
    // The edit just made gives the reset something to drop.
    window->resetEditHistory();
    EXPECT_FALSE(window->canUndoEdit());
}

TEST_F(EditingComforts, TypingOnAPromptEditsThatRowsValueAndEnterMovesDown)
{
    grid()->setFocus();
    // Column 1 holds the prompts and column 2 the values; typing starts on the prompt of row 9.
    grid()->setActiveCell(1, 9);
    // The focus widget is looked up again for each key, so the keys follow the focus if it moves
    // to a cell editor.
    for (QChar c : QStringLiteral("ab=90"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // ab=90 is put in capitals and its degrees are turned into radians. Rows 8 and up hold the
    // bend deducts, so row 9 is deduct 2.
    EXPECT_EQ(grid()->text(2, 9), QStringLiteral("AB=90*(PI/180)"));
    EXPECT_EQ(TrimAll(h51().bendDeduct(2)), QStringLiteral("AB=90*(PI/180)"));
    EXPECT_EQ(grid()->text(1, 9).trimmed(), QStringLiteral("Bend Deduct Formula #2"));
    EXPECT_EQ(grid()->activeRow(), 10);
    EXPECT_EQ(grid()->activeCol(), 2);

    // The split of row 3 puts the current cell where it wants it, and it stays there.
    typeInto(3, QStringLiteral("A+B+C+D+E+F+G+H+J+K+LLM"));
    EXPECT_EQ(grid()->activeRow(), 1);
    EXPECT_EQ(grid()->activeCol(), 1);
}

TEST_F(EditingComforts, CopyAndPasteAValueCell)
{
    grid()->setFocus();
    grid()->setActiveCell(2, 8);
    keys(QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kStoredDeduct);
    const Shot before = shot();
    // Row 11 is deduct 4, counting from deduct 1 in row 8.
    grid()->setActiveCell(2, 11);
    keys(QKeySequence::Paste);
    // A paste is an edit: tidied (which leaves a stored deduct as it is), stored, and undone as one step.
    EXPECT_EQ(grid()->text(2, 11), kStoredDeduct);
    EXPECT_EQ(TrimAll(h51().bendDeduct(4)), kStoredDeduct);
    EXPECT_TRUE(t.dialogs.shown.empty());
    undo();
    EXPECT_EQ(shot(), before);
}

TEST_F(EditingComforts, GoToABendTypeByCode)
{
    struct Case {
        const char* how;
        // Empty means the box is opened with Ctrl+F; otherwise this letter is typed on the list
        // and becomes the box's default text.
        QString typed;
        QString answer;
        QString picked;
        QString box;
    };
    // The cases share one window and run in order: the unknown code must leave H51 picked, as the
    // case before it did. The answer " a1 " shows that blanks and case do not matter.
    const Case cases[] = {
        {"Ctrl+F", QString(), QStringLiteral(" a1 "), QStringLiteral("A1"),
            QStringLiteral("Now you can Edit Bend Type File: A1")},
        {"a letter on the list", QStringLiteral("h"), QStringLiteral("h51"), QStringLiteral("H51"),
            QStringLiteral("Now you can Edit Bend Type File: H51")},
        {"a code not in the list", QStringLiteral("z"), QStringLiteral("ZZ9"), QStringLiteral("H51"),
            QStringLiteral("Bend Type ZZ9 is not in the list.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        t.dialogs.shown.clear();
        t.dialogs.type(c.answer);
        if (c.typed.isEmpty()) {
            grid()->setFocus();
            keys(QKeySequence(Qt::CTRL | Qt::Key_F));
        } else {
            list()->setFocus();
            QTest::keyClicks(list(), c.typed);
            QCoreApplication::processEvents();
        }
        // The first box asks for the code and the second tells the outcome.
        ASSERT_EQ(t.dialogs.shown.size(), 2u);
        EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Go to Bend Type"));
        EXPECT_EQ(t.dialogs.shown[0].defaultText, c.typed.toUpper());
        EXPECT_EQ(t.dialogs.shown[1].text, c.box);
        EXPECT_EQ(window->CurrentBendType(), c.picked);
        EXPECT_EQ(TrimAll(list()->entryText(list()->currentRow())), c.picked);
    }
}

TEST_F(EditingComforts, HelpTextIsReadableWithAllFiveLines)
{
    auto* text1 = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(text1, nullptr);
    EXPECT_FALSE(text1->isEnabled());
    // The box is disabled, so its text stays readable only if the disabled colours equal the
    // active ones.
    const QPalette p = text1->palette();
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Base), p.color(QPalette::Active, QPalette::Base));

    int lines = 0;
    for (QTextBlock block = text1->document()->begin(); block.isValid(); block = block.next()) {
        if (TrimAll(block.text()).trimmed().isEmpty())
            continue;
        ++lines;
        QTextCursor start(block);
        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        // Cursor rectangles are in viewport coordinates. Equal tops at the start and end of a
        // block mean it fills one visual line; the end must also lie inside the viewport.
        const QRect first = text1->cursorRect(start);
        const QRect last = text1->cursorRect(end);
        EXPECT_EQ(first.top(), last.top()) << "line " << lines << " is wrapped";
        EXPECT_LE(last.bottom(), text1->viewport()->height()) << "line " << lines << " is cut off";
        EXPECT_LE(last.right(), text1->viewport()->width()) << "line " << lines << " is cut off";
    }
    EXPECT_EQ(lines, 5);
}

TEST_F(EditingComforts, LayoutFollowsTheWindowSize)
{
    // Growing and then shrinking shows that the layout follows both ways.
    for (int height : {700, 900, 600}) {
        window->resize(window->width(), height);
        QCoreApplication::processEvents();
        auto* text1 = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        // Expected places come from the height the window really has, so they hold even if a
        // resize is not granted in full.
        const MainLayout::Lower lower
            = MainLayout::lowerLayout(Screen::toTwipsY(window->height()), Screen::toTwipsY(text1->height()));
        // A widget cannot have a negative height, so a negative result counts as 0.
        EXPECT_EQ(grid()->height(), qMax(Screen::toPixelsY(lower.gridHeight), 0)) << height;
        EXPECT_EQ(text1->y(), Screen::toPixelsY(lower.text1Top)) << height;
        EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label3"))->y(), Screen::toPixelsY(lower.label3Top));
    }
}

} // namespace
