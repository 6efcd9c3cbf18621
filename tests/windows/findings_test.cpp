// The editor marks formula findings where the user looks: the value cells of the bend type shown, from
// what its record stores, and the list's entries of bend types with errors. Never a box, never a refusal.
#include "mainwindowfixture.h"

#include "util/text.h"

#include <QAccessible>

namespace {

class Findings : public MainWindowTest {
protected:
    // H51 was stored with mistakes (by an older editor or another program); S60 is sound.
    void SetUp() override
    {
        BendTypeLibrary library(2);
        library[1].setTypeName(QStringLiteral("H51"));
        library[1].setDimLetters(QStringLiteral("BCD"));
        library[1].setLengthFormula(QStringLiteral("B+*D"));
        library[1].setBendDeduct(1, QStringLiteral("BC=45-ARCTAN(D/C)"));
        library[1].setLegFormula(1, QStringLiteral("O=B+O"));
        library[2].setTypeName(QStringLiteral("S60"));
        library[2].setDimLetters(QStringLiteral("AB"));
        library[2].setLengthFormula(QStringLiteral("A+B"));
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        WriteBendTypeLibrary(bytes, library);
        drives.writeFile(kParmsPath, SetupSheet());
        drives.writeFile(kLibraryPath, bytes.data());
        startWithFiles();
    }

    SpreadGrid::CellMark mark(int row) { return grid()->cellMark(2, row); }
    QString markText(int row) { return grid()->cellMarkText(2, row); }
    // The boxes shown beside the one that picking a bend type shows.
    std::string otherBoxes()
    {
        std::string out;
        for (const auto& shown : t.dialogs.shown)
            if (!shown.text.startsWith(QStringLiteral("Now you can Edit")))
                out += (shown.title + QStringLiteral(": ") + shown.text + QStringLiteral("\n")).toStdString();
        return out;
    }
    int rowOf(const QString& code) { return list()->rowOfCode(code); }
    QString storedLengthFormula()
    {
        return TrimAll(window->library()[window->library().find(QStringLiteral("H51"))].text(BendField::LengthFormula));
    }
};

TEST_F(Findings, OldDamageIsMarkedAsSoonAsTheBendTypeIsShown)
{
    // The list is checked in the background after start-up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->hasErrors(rowOf(QStringLiteral("H51"))); }, 5000));
    EXPECT_FALSE(list()->hasErrors(rowOf(QStringLiteral("S60"))));
    const QModelIndex h51 = list()->model()->index(rowOf(QStringLiteral("H51")), 0);
    EXPECT_EQ(h51.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Bend type H51 has formula errors"));
    EXPECT_FALSE(h51.data(Qt::DecorationRole).value<QIcon>().isNull());

    pick(QStringLiteral("H51"));
    EXPECT_EQ(mark(3), SpreadGrid::CellMark::Error);
    EXPECT_TRUE(markText(3).startsWith(QStringLiteral("Column 3: error: * follows +"))) << markText(3).toStdString();
    EXPECT_EQ(mark(8), SpreadGrid::CellMark::Warning);
    EXPECT_EQ(markText(8), QStringLiteral("Column 4: warning: 45 is read as radians; write 45*(PI/180)"));
    EXPECT_EQ(mark(25), SpreadGrid::CellMark::Error);
    EXPECT_EQ(mark(2), SpreadGrid::CellMark::None);

    // A screen reader hears the message on the cell itself.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid());
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(7, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Description), markText(8));

    // Another bend type shown takes the marks with it.
    pick(QStringLiteral("S60"));
    for (int row : {3, 8, 25})
        EXPECT_EQ(mark(row), SpreadGrid::CellMark::None) << row;
    EXPECT_EQ(otherBoxes(), "");
}

TEST_F(Findings, EachEditIsCheckedAsStoredAndNothingIsRefused)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->hasErrors(rowOf(QStringLiteral("H51"))); }, 5000));
    pick(QStringLiteral("H51"));
    typeInto(25, QStringLiteral("o=b+c"));
    EXPECT_EQ(mark(25), SpreadGrid::CellMark::None);
    typeInto(3, QStringLiteral("b+c+d"));
    EXPECT_EQ(mark(3), SpreadGrid::CellMark::None);
    // The last error gone, the list's entry is no longer marked.
    EXPECT_FALSE(list()->hasErrors(rowOf(QStringLiteral("H51"))));

    typeInto(3, QStringLiteral("b+(d"));
    EXPECT_EQ(mark(3), SpreadGrid::CellMark::Error);
    EXPECT_TRUE(markText(3).contains(QStringLiteral("this ( is not closed")));
    EXPECT_EQ(storedLengthFormula(), QStringLiteral("B+(D"));
    EXPECT_TRUE(list()->hasErrors(rowOf(QStringLiteral("H51"))));

    // Undo brings back what was stored before, and its marks with it.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCoreApplication::processEvents();
    EXPECT_EQ(storedLengthFormula(), QStringLiteral("B+C+D"));
    EXPECT_EQ(mark(3), SpreadGrid::CellMark::None);
    EXPECT_EQ(otherBoxes(), "");
}

} // namespace
