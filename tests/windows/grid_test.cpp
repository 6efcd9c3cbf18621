/*
 * Types and pastes values into column 2 of the main window's grid while bend type H51 is being
 * edited, and follows each value to the places that must agree: the cell, the sheet line and the
 * field of the library record. On the way an entry is put in upper case, converted, cut to its
 * line's width or refused, and the dialogs and beeps tell which of these happened. The row number
 * chooses the rule: rows 8 to 17 are bend deducts 1 to 10, and rows 59 and 60 are bend directions
 * 2 and 3.
 */
#include "mainwindowfixture.h"

#include "util/text.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The main window editing bend type H51, so that typed entries reach its record.
class GridEditing : public MainWindowTest {
protected:
    void SetUp() override
    {
        // H51 is the only code, so it is record 1, the one record() reads. Clearing the messages
        // of the pick lets a test count its own from zero.
        start({QStringLiteral("H51")});
        pick(QStringLiteral("H51"));
        t.dialogs.shown.clear();
    }
    const BendTypeRecord& record() { return window->library()[1]; }
    // The value of the row as the record holds it, trimmed.
    QString stored(int row)
    {
        // A row without a field in the record gives an empty string, not a failure.
        const std::optional<SheetLineField> f = SheetFieldForLine(row);
        return f ? TrimAll(record().text(f->field, f->element)) : QString();
    }
    void paste(int row, const QString& text)
    {
        // The paste takes the real key sequence through the grid, so the active cell must be set
        // first. Pending events are then handled before the caller looks at the result.
        QGuiApplication::clipboard()->setText(text);
        grid()->setFocus();
        grid()->setActiveCell(2, row);
        QTest::keySequence(grid(), QKeySequence::Paste);
        QCoreApplication::processEvents();
    }
};

TEST_F(GridEditing, BendDeductEntriesAreConvertedOnceOnEveryBendDeductRow)
{
    struct Case {
        const char* typed;
        const char* cell;
    };
    // A number after a two-letter angle name gets *(PI/180). A=90 has a one-letter name and stays.
    // In 1800 the leading 180 is part of a longer number and stays too. Entries already in
    // converted form come back as they were, so entering a cell's text again does not convert it
    // twice.
    const Case cases[] = {
        {"ab=90", "AB=90*(PI/180)"},
        {"BC=45", "BC=45*(PI/180)"},
        {"AB=135", "AB=135*(PI/180)"},
        {"AB=90*(PI/180)", "AB=90*(PI/180)"},
        {"CD=180-ARCTAN(K/H)", "CD=180*(PI/180)-ARCTAN(K/H)"},
        {"CD=90-ARCTAN(K/H)", "CD=90*(PI/180)-ARCTAN(K/H)"},
        {"A=90", "A=90"},
        {"AB=45.5", "AB=45.5*(PI/180)"},
        {"AB=1800-X", "AB=1800-X"},
        {"CD=180*(PI/180)-ARCTAN(K/H)", "CD=180*(PI/180)-ARCTAN(K/H)"},
    };
    for (int row = 8; row <= 17; ++row) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(row) + " " + c.typed);
            t.dialogs.shown.clear();
            typeInto(row, QString::fromLatin1(c.typed));
            QString cell = QString::fromLatin1(c.cell);
            // The bend deduct that is not angle based takes what follows an "=" in third place.
            const bool refused = row == 17 && cell.indexOf(u'=') == 2;
            // On row 17 the conversion comes first and the name is taken off after it: AB=45 turns
            // into AB=45*(PI/180) and ends as 45*(PI/180). A=90 has its equal sign in second
            // place, so it passes without a message.
            if (refused)
                cell = cell.mid(3);
            EXPECT_EQ(t.dialogs.shown.size(), refused ? 1u : 0u);
            EXPECT_EQ(grid()->text(2, row), cell);
            EXPECT_EQ(TrimAll(window->sheet().value(row)), cell);
            EXPECT_EQ(stored(row), cell);
        }
    }
}

TEST_F(GridEditing, AValueTooLongForItsLineIsToldAndKeptAlikeInCellSheetAndRecord)
{
    struct Case {
        int row;
        QString pasted;
        QString kept;
    };
    // Kept values are cut to the width of their row, such as 1, 12, 20, 4 or 30 characters. The
    // cut follows the conversion: the entry for row 8 is 30 characters as pasted and would fit,
    // grows to 39 with *(PI/180), and only then loses its last 9.
    const Case cases[] = {
        {1, QStringLiteral("hl"), QStringLiteral("H")},
        {2, QStringLiteral("ABCDEFGHJKLMN"), QStringLiteral("ABCDEFGHJKLM")},
        {4, QStringLiteral("A+B+C+D+E+F+G+H+J+K+L"), QStringLiteral("A+B+C+D+E+F+G+H+J+K+")},
        {5, QStringLiteral("G135X"), QStringLiteral("G135")},
        {8, QStringLiteral("CD=180-ARCTAN(K/H)-ARCTAN(J/H)"), QStringLiteral("CD=180*(PI/180)-ARCTAN(K/H)-AR")},
        {17, QStringLiteral(".5*J+.5*J+.5*J+.5*J+.5*J+.5*J+.5*J+.5*J+.5*J"),
            QStringLiteral(".5*J+.5*J+.5*J+.5*J+.5*J+.5*J+")},
        {19, QStringLiteral("CHKE"), QStringLiteral("CHK")},
        {25, QStringLiteral("O=B+D+F+2*K+2*J+R+G+R"), QStringLiteral("O=B+D+F+2*K+2*J+R+G+")},
        {31, QStringLiteral("A0205SX"), QStringLiteral("A0205S")},
        {47, QStringLiteral("A02011028X"), QStringLiteral("A02011028")},
        {7, QString(45, u'X'), QString(40, u'X')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        t.dialogs.shown.clear();
        const int beeps = t.dialogs.beeps;
        paste(c.row, c.pasted);
        ASSERT_EQ(t.dialogs.shown.size(), 1u);
        EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Value Too Long"));
        // The line break right after the kept text matters: without it, a message that kept HL
        // would also satisfy the check for H.
        EXPECT_TRUE(t.dialogs.shown[0].text.contains(QStringLiteral("Kept: ") + c.kept + kCrLf));
        EXPECT_EQ(t.dialogs.beeps, beeps + 1);
        EXPECT_EQ(grid()->text(2, c.row), c.kept);
        EXPECT_EQ(TrimAll(window->sheet().value(c.row)), c.kept);
        if (c.row != 7) {
            EXPECT_EQ(stored(c.row), c.kept);
        }
    }

    // The tag length formula keeps 40 over its two lines: the rest is told, then split as ever.
    t.dialogs.shown.clear();
    // 22 letters and 21 plus signs make 43 characters. The first 40 end in U+, which leaves V+W as
    // the dropped part, and the 40 are then split into 20 on row 3 and 20 on row 4.
    const QString formula = QStringLiteral("A+B+C+D+E+F+G+H+J+K+L+M+N+O+P+Q+R+S+T+U+V+W");
    paste(3, formula);
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Value Too Long"));
    EXPECT_TRUE(t.dialogs.shown[0].text.contains(QStringLiteral("Dropped: V+W")));
    EXPECT_EQ(t.dialogs.shown[1].title, QStringLiteral("Length Formula: ") + formula.left(40));
    EXPECT_EQ(grid()->text(2, 3) + grid()->text(2, 4), formula.left(40));
    EXPECT_EQ(record().lengthFormula() + TrimAll(record().lengthFormula2()), formula.left(40));
}

TEST_F(GridEditing, AngleOnABendDeductRowIsStoredInRadianForm)
{
    typeInto(8, QStringLiteral("ab=90"));
    EXPECT_EQ(grid()->text(2, 8), QStringLiteral("AB=90*(PI/180)"));
    EXPECT_EQ(TrimAll(window->sheet().value(8)), QStringLiteral("AB=90*(PI/180)"));
    // The record pads the 14 characters to the field's 30 with spaces, which is why the other
    // checks trim before they compare.
    EXPECT_EQ(record().bendDeduct(1), QStringLiteral("AB=90*(PI/180)").leftJustified(30, u' '));
    EXPECT_TRUE(t.dialogs.shown.empty());
}

TEST_F(GridEditing, EqualSignOnTheNotAngleBasedRowIsTakenOff)
{
    typeInto(17, QStringLiteral("AB=90"));
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral("Equal sign not valid here: AB=90*(PI/180)"));
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Non-angle based bend deduct"));
    EXPECT_EQ(t.sound.played.size(), 0) << "no alert file on this drive, so no sound";
    EXPECT_EQ(grid()->text(2, 17), QStringLiteral("90*(PI/180)"));
    EXPECT_EQ(TrimAll(record().bendDeduct(10)), QStringLiteral("90*(PI/180)"));

    t.dialogs.shown.clear();
    typeInto(17, QStringLiteral(".5*j"));
    EXPECT_TRUE(t.dialogs.shown.empty());
    EXPECT_EQ(TrimAll(record().bendDeduct(10)), QStringLiteral(".5*J"));
}

TEST_F(GridEditing, LongLengthFormulaIsSplitOverTwoLines)
{
    const QString formula = QStringLiteral("A+B+C+D+E+F+G+H+J+K+LL"); // 22 characters
    // The 23 characters stay below the 40 that the two lines hold together, so only the split is
    // told and nothing is dropped: 20 go on row 3 and LLM on row 4.
    typeInto(3, formula + QStringLiteral("M"));
    EXPECT_EQ(t.dialogs.beeps, 1);
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(t.dialogs.shown[0].text,
        QStringLiteral("Length formula more than 20 characters.\r\n\r\nPutting remainder of formula on line 4. "));
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Length Formula: A+B+C+D+E+F+G+H+J+K+LLM"));
    EXPECT_EQ(grid()->text(2, 3), QStringLiteral("A+B+C+D+E+F+G+H+J+K+"));
    EXPECT_EQ(grid()->text(2, 4), QStringLiteral("LLM"));
    EXPECT_EQ(TrimAll(window->sheet().value(3)), QStringLiteral("A+B+C+D+E+F+G+H+J+K+"));
    EXPECT_EQ(TrimAll(window->sheet().value(4)), QStringLiteral("LLM"));
    EXPECT_EQ(record().lengthFormula(), QStringLiteral("A+B+C+D+E+F+G+H+J+K+"));
    EXPECT_EQ(TrimAll(record().lengthFormula2()), QStringLiteral("LLM"));
}

TEST_F(GridEditing, BendDirectionsAreCheckedAndStored)
{
    struct Case {
        const char* typed;
        bool refused;
        qint16 stored;
    };
    // Whole numbers from 0 to 4 are accepted, after rounding: 4.4 becomes 4, while 4.6 becomes 5
    // and is refused. Text that is no number, and 40000, which is beyond a qint16, count as 0
    // without a message. X comes after 4.4, so its 0 also shows that the earlier 4 was
    // overwritten.
    const Case cases[] = {
        {"5", true, 0},
        {"-1", true, 0},
        {"4.6", true, 0},
        {"0", false, 0},
        {"4", false, 4},
        {"4.4", false, 4},
        {"X", false, 0},
        {"40000", false, 0},
        {"2", false, 2},
    };
    for (const Case& c : cases) {
        t.dialogs.shown.clear();
        typeInto(59, QString::fromLatin1(c.typed));
        EXPECT_EQ(!t.dialogs.shown.empty(), c.refused) << c.typed;
        if (c.refused) {
            EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Bend Direction Invalid"));
            EXPECT_TRUE(
                t.dialogs.shown[0].text.endsWith(QStringLiteral("You tried to enter ") + QString::fromLatin1(c.typed)));
            EXPECT_EQ(grid()->text(2, 59), QString()) << c.typed;
        }
        EXPECT_EQ(record().bendDirection(2), c.stored) << c.typed;
    }
}

TEST_F(GridEditing, EmptiedAndBlankCells)
{
    typeInto(2, QStringLiteral("bcd"));
    typeInto(60, QStringLiteral("3"));
    ASSERT_EQ(record().bendDirection(3), 3);

    // Delete empties a cell as an edit.
    grid()->setActiveCell(2, 2);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(record().dimLetters(), QString(12, u' '));
    grid()->setActiveCell(2, 60);
    QTest::keyClick(grid(), Qt::Key_Delete);
    EXPECT_EQ(record().bendDirection(3), 0);

    typeInto(5, QStringLiteral("   "));
    // Typed blanks fill the cell to 40 spaces, whereas the record keeps this row in a field of 4.
    EXPECT_EQ(grid()->text(2, 5), QString(40, u' '));
    EXPECT_EQ(record().hook(1), QString(4, u' '));
}

TEST_F(GridEditing, ProgramWritesDoNotCountAsEdits)
{
    // Showing another bend type rewrites every cell; none of that may reach the record.
    typeInto(2, QStringLiteral("bcd"));
    // Fills the cells from the record again. A cell write taken for an edit could convert a value,
    // change the record or bring up a message.
    window->btxtogrid();
    EXPECT_TRUE(t.dialogs.shown.empty());
    EXPECT_EQ(TrimAll(record().dimLetters()), QStringLiteral("BCD"));
}

} // namespace
