/*
 * Pins down the 831-byte disk image of a single record and the Windows-1252 conversion its text
 * fields go through. Values are set through the record's methods and then looked up in its raw
 * bytes at offsets held here, so a layout change that reading and writing share is still noticed.
 * Elements count from 1.
 */
#include "library/bendtyperecord.h"

#include <gtest/gtest.h>

namespace {

// Offsets and widths of the disk image, written out here rather than taken from the code's table.
struct FieldCase {
    BendField field;
    int offset;
    int width;
    int count;
};

// Element n of a field starts at offset + (n - 1) * width. The fields join without gaps: ten
// deducts of 30 bytes from 36 end at 336, where the next field starts. Bytes 639 to 656, not in
// this table, hold the nine two-byte bend directions.
const FieldCase kTextFields[] = {
    {BendField::TypeName, 0, 3, 1},
    {BendField::HeavyLight, 3, 1, 1},
    {BendField::DimLetters, 4, 12, 1},
    {BendField::LengthFormula, 16, 20, 1},
    {BendField::BendDeducts, 36, 30, 10},
    {BendField::RightTriangles, 336, 3, 5},
    {BendField::LegFormulas, 351, 20, 5},
    {BendField::TagDimPlacements, 451, 6, 15},
    {BendField::EraseRects, 541, 9, 10},
    {BendField::Hooks, 631, 4, 2},
    {BendField::LengthFormula2, 657, 20, 1},
    {BendField::Spare, 677, 154, 1},
};

QByteArray bytesAt(const BendTypeRecord& r, int offset, int width)
{
    return QByteArray(r.bytes().data() + offset, width);
}

TEST(BendTypeRecord, EveryTextElementLiesAtItsOffsetPaddedWithBlanks)
{
    for (const FieldCase& c : kTextFields) {
        for (int n = 1; n <= c.count; ++n) {
            SCOPED_TRACE(testing::Message() << LayoutOf(c.field).name << " element " << n);
            BendTypeRecord r;
            r.setText(c.field, n, QStringLiteral("x"));
            const int at = c.offset + (n - 1) * c.width;
            EXPECT_EQ(bytesAt(r, at, c.width), QByteArray("x") + QByteArray(c.width - 1, ' '));
            // Nothing outside the element changes.
            BendTypeRecord blank;
            // Clearing just this element must give a blank record again; a byte that setText had
            // put outside it would remain and show.
            r.setRaw(c.field, n, QByteArray(c.width, '\0'));
            EXPECT_EQ(r, blank);
            // A longer value is cut to the width, and reads back whole.
            const QString longer(c.width + 5, u'W');
            r.setText(c.field, n, longer);
            EXPECT_EQ(r.text(c.field, n), longer.left(c.width));
        }
    }
}

TEST(BendTypeRecord, BendDirectionsAreLittleEndianSixteenBit)
{
    BendTypeRecord r;
    r.setBendDirection(1, -2);
    r.setBendDirection(9, 0x0304);
    EXPECT_EQ(bytesAt(r, 639, 2), QByteArray("\xFE\xFF", 2));
    EXPECT_EQ(bytesAt(r, 655, 2), QByteArray("\x04\x03", 2));
    EXPECT_EQ(r.bendDirection(1), -2);
    EXPECT_EQ(r.bendDirection(9), 0x0304);
    // Byte 641 = 639 + 2 is the low byte of the second direction; its high byte is still zero, so
    // the value is 7.
    r.bytes()[641] = 7;
    EXPECT_EQ(r.bendDirection(2), 7);
    // The record has no tenth direction: reading gives 0, writing changes nothing.
    const BendTypeRecord before = r;
    r.setBendDirection(10, 1);
    EXPECT_EQ(r, before);
    EXPECT_EQ(r.bendDirection(10), 0);
}

// Without a range check these would land in neighbours: deduct 0 at 36 - 30 = 6, among the
// letters, deduct 11 at 336, in the triangles, and hook 3 at 639, on the first bend direction.
TEST(BendTypeRecord, ElementsOutsideTheFieldAreIgnored)
{
    BendTypeRecord r;
    r.setBendDeduct(0, QStringLiteral("X"));
    r.setBendDeduct(11, QStringLiteral("X"));
    r.setHook(3, QStringLiteral("X"));
    EXPECT_TRUE(r.isAllZero());
    EXPECT_EQ(r.bendDeduct(11), QString());
}

TEST(BendTypeRecord, NewRecordIsNulsAndZeros)
{
    const BendTypeRecord r;
    EXPECT_TRUE(r.isAllZero());
    EXPECT_EQ(r.typeName(), QString(3, u'\0'));
    EXPECT_EQ(r.bendDirection(5), 0);
}

// Windows-1252 leaves a few byte values undefined, such as 0x81, and these too must come back as
// the same byte.
TEST(Windows1252, EveryByteConvertsOneToOneBothWays)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
    EXPECT_EQ(EncodeWindows1252(text), all);
}

TEST(Windows1252, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    struct Case {
        const char16_t* text;
        const char* bytes;
    };
    // The literals are split before B because a hex escape would take that letter as another
    // digit.
    const Case cases[] = {
        {u"A\u00e9\u20acB",
            "A\xe9\x80"
            "B"},
        {u"A\u03a9B", "A?B"},
        // One character outside the basic plane is still one byte.
        {u"A\U0001F600B", "A?B"},
        // A control character that the code page does hold is kept.
        {u"A\u001aB",
            "A\x1a"
            "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeWindows1252(QString::fromUtf16(c.text)), QByteArray(c.bytes))
            << QString::fromUtf16(c.text).toStdString();

    BendTypeRecord r;
    r.setDimLetters(QString::fromUtf16(u"\u03a9\U0001F600\u00c4BC"));
    // Padding counts encoded bytes: two question marks, 0xC4, B, C and seven blanks make the
    // field's 12.
    EXPECT_EQ(r.raw(BendField::DimLetters),
        QByteArray("??\xc4"
                   "BC       "));
}

// The 154 values all differ and include a NUL, at i = 145, so text handling of the field would
// show. The second length formula ends at 676, right before Spare.
TEST(BendTypeRecord, SpareIsCarriedByteForByte)
{
    BendTypeRecord r;
    QByteArray spare;
    for (int i = 0; i < 154; ++i)
        spare.append(static_cast<char>((i * 37 + 11) & 0xFF));
    r.setSpare(spare);
    r.setDimLetters(QStringLiteral("BCD"));
    r.setLengthFormula2(QStringLiteral("+G"));
    EXPECT_EQ(r.spare(), spare);
    EXPECT_EQ(bytesAt(r, 677, 154), spare);
}

} // namespace
