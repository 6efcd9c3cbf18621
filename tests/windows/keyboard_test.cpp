// The main window used with the keyboard alone, by real key events: leaving the grid, moving in it, the
// buttons' access keys, the shortcuts of the commands, and the grid's width on a wide window.
#include "mainwindowfixture.h"

#include "util/text.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

// Keys go to whichever widget has the focus at that moment, not to a fixed one, so a test places
// the focus first where the starting point matters.
class KeyboardUse : public MainWindowTest {
protected:
    void SetUp() override { start({QStringLiteral("H51"), QStringLiteral("S60")}); }
    // Picks H51 and then empties the dialog record, so that a later look at it sees just what the
    // test itself caused.
    void editH51()
    {
        pick(QStringLiteral("H51"));
        t.dialogs.shown.clear();
    }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void key(int k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(focus(), Qt::Key(k), modifiers); }
};

TEST_F(KeyboardUse, TabLeavesTheGridBothWaysAndFinishesAnOpenCell)
{
    editH51();
    grid()->setFocus();
    // Column first, then row: column 2, row 8 is the sheet line that holds the record's bend
    // deduct 1.
    grid()->setActiveCell(2, 8);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), button("cmdCreateandeditnew"));

    grid()->setFocus();
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), list());

    // In an open cell: the entry is taken as Enter would take it, then the focus moves on.
    grid()->setFocus();
    grid()->setActiveCell(2, 8);
    // The focus is looked up anew for each character; should the first one open an editor that
    // takes the focus, the rest are typed into it.
    for (QChar c : QStringLiteral("ab=90"))
        QTest::keyClick(focus(), c.toLatin1());
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), button("cmdCreateandeditnew"));
    // Leaving the cell reworks the entry: ab=90 gets capitals, and its plain angle in degrees
    // becomes a product in radians.
    EXPECT_EQ(grid()->text(2, 8), QStringLiteral("AB=90*(PI/180)"));
    EXPECT_EQ(TrimAll(window->library()[1].bendDeduct(1)), QStringLiteral("AB=90*(PI/180)"));
}

TEST_F(KeyboardUse, ArrowsWithOrWithoutCtrlMoveOneCell)
{
    editH51();
    grid()->setFocus();
    // The steps build on one another from column 2, row 5: rows 6, 7, 6, then column 1 and back,
    // then row 5. A Ctrl+Down that jumped to the end of the sheet would fail at the second step.
    grid()->setActiveCell(2, 5);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int col;
        int row;
    } steps[] = {
        {Qt::Key_Down, {}, 2, 6},
        {Qt::Key_Down, Qt::ControlModifier, 2, 7},
        {Qt::Key_Up, Qt::ControlModifier, 2, 6},
        {Qt::Key_Left, Qt::ControlModifier, 1, 6},
        {Qt::Key_Right, Qt::ControlModifier, 2, 6},
        {Qt::Key_Up, {}, 2, 5},
    };
    for (const auto& step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(grid()->activeCol(), step.col) << step.key << " " << step.modifiers;
        EXPECT_EQ(grid()->activeRow(), step.row) << step.key << " " << step.modifiers;
        EXPECT_EQ(focus(), grid());
    }
}

TEST_F(KeyboardUse, EachButtonShowsItsCaptionAndAnswersItsAccessKey)
{
    // Object name, caption and Alt letter. The letter need not be the caption's first: Copy
    // answers to F, while C runs Create.
    const struct {
        const char* name;
        const char* caption;
        Qt::Key key;
    } buttons[] = {
        {"cmdCreateandeditnew", "Create a New Bend Type", Qt::Key_C},
        {"cmdImportandmergebendtypefile", "Import and Merge Bend Type File", Qt::Key_I},
        {"cmdDeletebendtype", "Delete a Bend Type", Qt::Key_D},
        {"cmdCopytofloppy", "Copy the Bend Type File TO Floppy Disk", Qt::Key_F},
        {"cmdPrintbendtype", "Print Formulas for this Bend Type", Qt::Key_P},
    };
    for (const auto& b : buttons) {
        QPushButton* w = button(b.name);
        ASSERT_NE(w, nullptr) << b.name;
        // text() carries the & that marks the access key, so it is taken out first; the accessible
        // name must be without one as it stands.
        EXPECT_EQ(w->text().remove(u'&'), QString::fromLatin1(b.caption));
        EXPECT_EQ(w->accessibleName(), QString::fromLatin1(b.caption));
        QSignalSpy clicked(w, &QPushButton::clicked);
        // Each command asks first (printing, with no bend type chosen, only sounds); cancelled, nothing changes.
        t.dialogs.cancelInput();
        list()->setFocus();
        key(b.key, Qt::AltModifier);
        // The access key presses the button as a click would, shown pressed for a moment first.
        EXPECT_TRUE(clicked.count() == 1 || clicked.wait(2000)) << b.name;
        // The wait ends at the first click, or is skipped if one has already come; this line
        // catches a second one.
        EXPECT_EQ(clicked.count(), 1) << b.name;
    }
    EXPECT_EQ(window->library().count(), 2);
}

TEST_F(KeyboardUse, ShortcutsRunTheirCommands)
{
    // The shortcut has to go through the button, so its clicked signal is counted, and at once,
    // without the wait the access keys are given.
    QSignalSpy created(button("cmdCreateandeditnew"), &QPushButton::clicked);
    t.dialogs.cancelInput();
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(created.count(), 1);
    ASSERT_FALSE(t.dialogs.shown.empty());
    EXPECT_EQ(t.dialogs.shown[0].kind, ScriptedDialogs::Shown::Input);

    QSignalSpy printed(button("cmdPrintbendtype"), &QPushButton::clicked);
    key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed.count(), 1);

    t.dialogs.shown.clear();
    t.dialogs.cancelInput();
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Go to Bend Type"));

    t.dialogs.shown.clear();
    key(Qt::Key_F1);
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Bendario Help"));
    const QStringList lines = t.dialogs.shown[0].text.split(kCrLf);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("The BENDARIO Bend Type Library holds all bend types which you have created."));
    EXPECT_EQ(lines[4],
        QStringLiteral("For bend deducts, enter bends as an angle or formula, ex AB=90 BC=45  CD=180-ARCTAN(K/H)"));
}

TEST_F(KeyboardUse, TheValueColumnFollowsTheWindowsWidth)
{
    // Wide first, then narrow, so the columns have to shrink as well as grow.
    for (const int width : {1600, 1000}) {
        window->resize(width, window->height());
        QCoreApplication::processEvents();
        const SpreadGrid* g = grid();
        // The grid keeps the list's margin on both sides, and its columns fill it.
        EXPECT_EQ(g->geometry().left() + g->width() + g->geometry().left(), width);
        // columnWidth counts from 0 and columnWidthChars below from 1, so columnWidth(1) is the
        // value column. The scroll bar takes room only while visible, the frame on both sides.
        EXPECT_EQ(g->verticalHeader()->width() + g->columnWidth(0) + g->columnWidth(1)
                + (g->verticalScrollBar()->isVisible() ? g->verticalScrollBar()->width() : 0) + 2 * g->frameWidth(),
            g->width())
            << width;
        EXPECT_GE(g->columnWidthChars(2), 41.9);
    }
}

} // namespace
