#include "library/bendtypelibrary.h"
#include "util/text.h"
#include "windows/bendtypelist.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

BendTypeLibrary LibraryOf(const QList<QByteArray>& codes)
{
    BendTypeLibrary library(static_cast<int>(codes.size()));
    for (int i = 1; i <= library.count(); ++i) {
        const QByteArray& code = codes[i - 1];
        std::copy(code.cbegin(), code.cend(), library[i].bytes().begin());
    }
    return library;
}

// Every byte first, in the middle and last, beside capital and small letters: enough codes that the list
// sorts them the way it sorts a large library.
BendTypeLibrary EveryByte()
{
    QList<QByteArray> codes;
    for (int b = 0; b < 256; ++b) {
        for (const QByteArray& code : {QByteArray(1, char(b)) + "Ax", QByteArray("A") + char(b) + 'x',
                 QByteArray("a") + char(b) + ' ', QByteArray("Ax") + char(b)})
            codes << code;
    }
    return LibraryOf(codes);
}

class BendTypeListTest : public ::testing::Test {
protected:
    void show(const BendTypeLibrary& library)
    {
        list.setCodes(library);
        list.resize(120, 200);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QApplication::setActiveWindow(&list);
        list.setFocus();
        QObject::connect(&list, &BendTypeList::Click, [this] { clicks << list.currentRow(); });
        QObject::connect(&list, &BendTypeList::GoToTyped, [this](const QString& typed) { typedCodes << typed; });
    }
    void clickAt(const QPoint& at) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at); }

    BendTypeList list;
    QList<int> clicks;
    QStringList typedCodes;
};

TEST_F(BendTypeListTest, ClickComesOnReleaseOverAnEntryAndOnMovesByKey)
{
    show(LibraryOf({QByteArray("H51"), QByteArray("A1 "), QByteArray("b2 ")}));
    clickAt(list.rowRect(1).center());
    EXPECT_EQ(clicks, QList<int>{1});
    EXPECT_EQ(list.selectedRow(), 1);

    // Below the last entry: nothing is picked.
    clickAt(QPoint(5, list.rowRect(2).bottom() + 20));
    EXPECT_EQ(clicks, QList<int>{1});

    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(clicks, (QList<int>{1, 2}));
    EXPECT_EQ(list.selectedRow(), 2);
    // No move past the last entry, so no click either.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(clicks, (QList<int>{1, 2, 0}));
    EXPECT_TRUE(list.isRowSelected(0));
    EXPECT_FALSE(list.isRowSelected(2));

    // A letter starts a code to go to; the entry stays.
    QTest::keyClick(&list, Qt::Key_H);
    EXPECT_EQ(typedCodes, QStringList{QStringLiteral("H")});
    EXPECT_EQ(clicks.size(), 3);
    EXPECT_EQ(list.currentRow(), 0);
}

TEST_F(BendTypeListTest, ARefillWithTheSameCodesStillLeavesNothingPickedAndTheTopInView)
{
    BendTypeLibrary library = EveryByte();
    show(library);
    list.setCurrentRow(900);
    list.scrollToRow(900);
    ASSERT_NE(list.indexAt(QPoint(5, 5)).row(), 0);
    list.setCodes(library);
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(list.selectedRow(), -1);
    EXPECT_EQ(list.indexAt(QPoint(5, 5)).row(), 0);
    EXPECT_EQ(list.count(), library.count());

    // One code changed among as many records: the list shows it, in its place.
    std::copy_n("zz\0", 3, library[500].bytes().begin());
    list.setCodes(library);
    QStringList expected;
    for (int i = 1; i <= library.count(); ++i)
        expected << library[i].typeName();
    std::stable_sort(expected.begin(), expected.end(), BendTypeList::listsBefore);
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries << list.entryText(row);
    EXPECT_EQ(entries, expected);
}

TEST(BendTypeList, FindsTheFirstEntryThatIsTheSameTextAsTheCode)
{
    BendTypeLibrary library = EveryByte();
    // Codes that are the same text only once trimmed of NULs and blanks, or upper-cased.
    for (const QByteArray& code : {QByteArray("\0H5", 3), QByteArray(" h5"), QByteArray("H5\0", 3),
             QByteArray("\xE9"
                        "1 "),
             QByteArray("\xC9"
                        "1\0",
                 3),
             QByteArray("\0\0\0", 3), QByteArray("   ")}) {
        library.append(BendTypeRecord());
        std::copy(code.cbegin(), code.cend(), library.last().bytes().begin());
    }
    BendTypeList list;
    list.setCodes(library);
    QStringList codes = {QStringLiteral("H5"), QStringLiteral("h5 "), QStringLiteral("\u00C91"),
        QStringLiteral("\u00E91"), QString(), QStringLiteral(" "), QStringLiteral("AX"), QStringLiteral("ZZ9"),
        QStringLiteral("H5X1"), QStringLiteral("\u0416")};
    for (int row = 0; row < list.count(); row += 5)
        codes << list.entryText(row);
    for (const QString& code : codes) {
        int expected = -1;
        for (int row = 0; row < list.count() && expected < 0; ++row) {
            if (SameText(list.entryText(row), code))
                expected = row;
        }
        EXPECT_EQ(list.rowOfCode(code), expected) << code.toStdString();
    }
}

} // namespace
