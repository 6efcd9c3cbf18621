/*
 * Checks the sheet of 100 lines, each 80 characters long with a prompt in the left half and a
 * value in the right half. savearraytobtx rebuilds the sheet from the library records that carry
 * the current code, and savebtxtoarray writes the values back to those records. SheetFieldForLine
 * ties a line to one element of a record field and SheetLineForField goes the other way. The tests
 * run both directions, including lines that carry no field, codes without a record and a code held
 * by two records.
 */
#include "editor/editingsheet.h"

#include "fakes.h"
#include "library/bendtypelibrary.h"
#include "tempdrives.h"
#include "util/text.h"

#include <gtest/gtest.h>

namespace {

const QString kCode = QStringLiteral("H51");

// Which record element each sheet line carries and how many characters it keeps, as the editor's
// users know the sheet; written out here independently of the code's table.
struct LineRun {
    // first and last are sheet lines, both inclusive.
    int first;
    int last;
    BendField field;
    int firstElement;
    // In characters; 0 stands for a field kept as a number, which has no text width.
    int width;
};

const LineRun kExpectedRuns[] = {
    {1, 1, BendField::HeavyLight, 1, 1},
    {2, 2, BendField::DimLetters, 1, 12},
    {3, 3, BendField::LengthFormula, 1, 20},
    {4, 4, BendField::LengthFormula2, 1, 20},
    {5, 6, BendField::Hooks, 1, 4},
    {8, 17, BendField::BendDeducts, 1, 30},
    {19, 23, BendField::RightTriangles, 1, 3},
    {25, 29, BendField::LegFormulas, 1, 20},
    {31, 45, BendField::TagDimPlacements, 1, 6},
    {47, 56, BendField::EraseRects, 1, 9},
    {58, 66, BendField::BendDirections, 1, 0},
};

// Null for a line that carries no field.
const LineRun* expectedRun(int line)
{
    for (const LineRun& r : kExpectedRuns) {
        if (line >= r.first && line <= r.last)
            return &r;
    }
    return nullptr;
}

// A distinct lower-case value of 40 characters for each line.
QString lineValue(int line)
{
    return (
        QStringLiteral("v%1-").arg(line, 3, 10, QChar(u'0')) + QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"))
        .left(40);
}

// Records count from 1. The tested code sits in record 2, so a test can also check that its
// neighbour is left alone.
BendTypeLibrary libraryWith(const QString& code)
{
    BendTypeLibrary library(2);
    library[1].setTypeName(QStringLiteral("A1"));
    library[2].setTypeName(code);
    return library;
}

QByteArray patterned(int size)
{
    QByteArray bytes(size, '\0');
    // Steps of 7 through 26 letters give A, H, O and so on, with no repeat within 26 bytes, so a
    // shifted field would show.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(0x41 + (i * 7) % 26);
    return bytes;
}

TEST(SheetMapping, EveryLineCarriesItsElementCutToItsWidth)
{
    BendTypeLibrary library = libraryWith(kCode);
    std::memcpy(library[2].bytes().data(), patterned(831).constData(), 831);
    // The pattern has overwritten the code as well. Without setting it again, the save would find
    // no record to write to.
    library[2].setTypeName(kCode);
    // A copy, taken after the code is set, for comparing the fields that no line carries.
    const BendTypeRecord before = library[2];

    EditingSheet sheet;
    for (int line = 1; line <= EditingSheet::kLines; ++line)
        sheet.setValue(line, lineValue(line));
    for (int line = 58; line <= 66; ++line)
        sheet.setValue(line, QString::number(line % 4 + 1));
    // Blanks and lower case show that a code is matched trimmed and regardless of case.
    sheet.savebtxtoarray(library, QStringLiteral(" h51 "));
    const BendTypeRecord& r = library[2];

    for (int line = 1; line <= EditingSheet::kLines; ++line) {
        SCOPED_TRACE(line);
        const LineRun* run = expectedRun(line);
        const std::optional<SheetLineField> f = SheetFieldForLine(line);
        // Fatal, because f is dereferenced below for a line that has a run.
        ASSERT_EQ(f.has_value(), run != nullptr);
        if (!run)
            continue;
        const int element = run->firstElement + line - run->first;
        EXPECT_EQ(f->field, run->field);
        EXPECT_EQ(f->element, element);
        EXPECT_EQ(f->storedWidth, run->width);
        EXPECT_EQ(SheetLineForField(run->field, element), line);
        if (run->field == BendField::BendDirections)
            EXPECT_EQ(r.bendDirection(element), line % 4 + 1);
        else
            EXPECT_EQ(r.text(run->field, element), lineValue(line).toUpper().left(run->width));
    }
    // Code and Spare are not touched; with every other byte checked above, no line without a field
    // reached the record.
    EXPECT_EQ(r.raw(BendField::TypeName), before.raw(BendField::TypeName));
    EXPECT_EQ(r.spare(), before.spare());
    EXPECT_EQ(SheetLineForField(BendField::TypeName, 1), 0);
    EXPECT_EQ(SheetLineForField(BendField::Spare, 1), 0);
    // The other record is untouched.
    EXPECT_EQ(library[1].raw(BendField::DimLetters), QByteArray(12, '\0'));
}

TEST(SheetMapping, RecordToSheetShowsEveryElementUpperCasedAndTrimmed)
{
    BendTypeLibrary library = libraryWith(kCode);
    BendTypeRecord& r = library[2];
    for (const LineRun& run : kExpectedRuns) {
        for (int line = run.first; line <= run.last; ++line) {
            const int element = run.firstElement + line - run.first;
            if (run.field == BendField::BendDirections)
                r.setBendDirection(element, static_cast<qint16>(line % 4 + 1));
            else
                r.setRaw(run.field, element, QByteArray(" ") + QByteArray::number(line) + "x\0\0");
        }
    }
    EditingSheet sheet;
    sheet.savearraytobtx(library, kCode);
    for (int line = 1; line <= EditingSheet::kLines; ++line) {
        SCOPED_TRACE(line);
        const LineRun* run = expectedRun(line);
        QString shown;
        if (run && run->field == BendField::BendDirections)
            shown = QString::number(line % 4 + 1);
        else if (run)
            shown = (QString::number(line) + u'X').left(run->width - 1);
        EXPECT_EQ(sheet.value(line), shown.leftJustified(40));
        EXPECT_EQ(sheet.line(line).size(), 80);
    }
}

TEST(SheetPrompts, ExactTextsAndNumbers)
{
    struct Case {
        int line;
        const char16_t* prompt;
    };
    const Case cases[] = {
        {1, u"Heavy or Light Bent (H/L)"},
        {2, u"Dimension Letters for this Type ex BCD"},
        {3, u"Tag Length Formula ex A+B+G A+2*PI*R+G"},
        {4, u"If needed, remainder of Length Formula"},
        {5, u"Hook #1 examples A180 G135 G90       "},
        {6, u"Hook #2                              "},
        {7, u""},
        {8, u"Bend Deduct Formula #1 ex AB=90 BC=45"},
        {9, u"Bend Deduct Formula #2"},
        {16, u"Bend Deduct Formula #9"},
        {17, u"Bend Deduct, Not angle based, ex .5*J"},
        {18, u""},
        {19, u"Rt Triangle #1 hypotenuse first ex CHK"},
        {23, u"Right Triangle #5"},
        {25, u"Compute leg formula ex O=B+D+F+2*K"},
        {29, u"Compute leg formula #5"},
        {31, u"Tag dimension placement #1 ex A0205S"},
        {45, u"Tag dimension placement #15"},
        {47, u"Erase Rectangle for zero leg #1 ex A0201"},
        {48, u"Erase Rectangle for zero leg #2"},
        {56, u"Erase Rectangle for zero leg #10"},
        {57, u""},
        {58, u"Bnd Dir #1: 1=clock 2=counter 3=up 4=dn"},
        {59, u"Bend Direction #2"},
        {66, u"Bend Direction #9"},
        {67, u""},
        {100, u""},
    };
    EditingSheet sheet;
    // With an empty code no value is filled in, so the whole line can be compared with its prompt.
    sheet.savearraytobtx(libraryWith(kCode), QString());
    for (const Case& c : cases) {
        const QString prompt = QString::fromUtf16(c.prompt);
        EXPECT_EQ(sheet.line(c.line), prompt.leftJustified(80)) << c.line;
        EXPECT_EQ(SheetPrompt(c.line), prompt) << c.line;
    }
}

TEST(SheetBendDirections, ShownOnlyFromOneToFour)
{
    // Each pair is the stored number and the number shown, where -1 means that the value stays
    // blank.
    const qint16 cases[][2] = {{0, -1}, {1, 1}, {2, 2}, {4, 4}, {5, -1}, {-1, -1}, {7, -1}};
    for (const auto& c : cases) {
        BendTypeLibrary library = libraryWith(kCode);
        library[2].setBendDirection(2, c[0]);
        EditingSheet sheet;
        sheet.savearraytobtx(library, kCode);
        const QString shown = c[1] < 0 ? QString() : QString::number(c[1]);
        EXPECT_EQ(sheet.value(59), shown.leftJustified(40)) << c[0];
        // Shown empty, stored back as 0 at the next change.
        sheet.savebtxtoarray(library, kCode);
        EXPECT_EQ(library[2].bendDirection(2), c[1] < 0 ? 0 : c[1]) << c[0];
    }
}

TEST(SheetBendDirections, StoredFromTheTypedValue)
{
    struct Case {
        const char16_t* typed;
        qint16 stored;
    };
    // The typed text is read as one number and rounded half to even before the range check: 3.6
    // gives 4, and 4.5 gives 4 and is accepted. Text that is not wholly a number, such as 12abc,
    // gives 0 instead of its leading digits, and 40000, too large for 16 bits, also gives 0.
    const Case cases[] = {
        {u"X", 0},
        {u"3.6", 4},
        {u"4.4", 4},
        {u"4.5", 4},
        {u"0", 0},
        {u"5", 0},
        {u"-1", 0},
        {u"", 0},
        {u"  2 ", 2},
        {u"40000", 0},
        {u"1234567893", 0},
        {u"1E0", 1},
        {u"12abc", 0},
    };
    for (const Case& c : cases) {
        BendTypeLibrary library = libraryWith(kCode);
        // Starts from a valid direction, so an expected 0 proves that the save wrote it and did
        // not merely skip the field.
        library[2].setBendDirection(9, 3);
        EditingSheet sheet;
        sheet.setValue(66, QString::fromUtf16(c.typed));
        sheet.savebtxtoarray(library, kCode);
        EXPECT_EQ(library[2].bendDirection(9), c.stored) << QString::fromUtf16(c.typed).toStdString();
    }
}

TEST(SheetValues, UpperCasedTrimmedCutAndPadded)
{
    BendTypeLibrary library = libraryWith(kCode);
    library[2].setRaw(BendField::DimLetters, 1, QByteArray("bcd         "));
    EditingSheet sheet;
    sheet.savearraytobtx(library, kCode);
    EXPECT_EQ(TrimAll(sheet.value(2)), QStringLiteral("BCD"));

    // One character too many for a hook, and below it five too many for a bend deduct; the save
    // cuts both to their field widths.
    sheet.setValue(5, QStringLiteral("g135x"));
    sheet.setValue(8, QString(35, u'a'));
    sheet.setValue(7, QStringLiteral("lost"));
    sheet.savebtxtoarray(library, kCode);
    const BendTypeRecord& r = library[2];
    EXPECT_EQ(r.raw(BendField::DimLetters), QByteArray("BCD         "));
    EXPECT_EQ(r.raw(BendField::Hooks, 1), QByteArray("G135"));
    EXPECT_EQ(r.raw(BendField::BendDeducts, 1), QByteArray(30, 'A'));
    // An empty value gives a field of blanks.
    EXPECT_EQ(r.raw(BendField::Hooks, 2), QByteArray("    "));
    // The value of a line without a field stays on the sheet until the next rebuild.
    EXPECT_EQ(TrimAll(sheet.value(7)), QStringLiteral("lost"));
    sheet.savearraytobtx(library, kCode);
    EXPECT_TRUE(IsBlank(sheet.value(7)));
}

// A field the user did not touch comes back byte for byte when the sheet is stored after an edit
// elsewhere: upper-casing keeps one byte per character.
TEST(SheetValues, HighBytesSurviveARoundTrip)
{
    BendTypeLibrary library = libraryWith(kCode);
    library[2].setRaw(BendField::DimLetters, 1, QByteArray("\xDF\xB5\xFF\xE9\xF7       "));
    EditingSheet sheet;
    sheet.savearraytobtx(library, kCode);
    sheet.setValue(3, QStringLiteral("a+b"));
    sheet.savebtxtoarray(library, kCode);
    // One byte stays one byte: FF becomes 9F and E9 becomes C9, their capitals in Windows-1252,
    // while DF, B5 and F7 stay. If DF grew into SS, the bytes after it would move.
    EXPECT_EQ(library[2].raw(BendField::DimLetters), QByteArray("\xDF\xB5\x9F\xC9\xF7       "));
    // A second round trip must change nothing more.
    sheet.savearraytobtx(library, kCode);
    sheet.savebtxtoarray(library, kCode);
    EXPECT_EQ(library[2].raw(BendField::DimLetters), QByteArray("\xDF\xB5\x9F\xC9\xF7       "));
}

TEST(SheetValues, NoRecordWithTheCodeMeansPromptsOnlyAndNothingStored)
{
    // No code, a blank code and a code that no record has must behave alike.
    for (const QString& current : {QString(), QStringLiteral("   "), QStringLiteral("ZZZ")}) {
        BendTypeLibrary library = libraryWith(kCode);
        library[2].setDimLetters(QStringLiteral("BCD"));
        const BendTypeLibrary before = library;
        EditingSheet sheet;
        sheet.savearraytobtx(library, current);
        for (int line = 1; line <= EditingSheet::kLines; ++line)
            EXPECT_TRUE(IsBlank(sheet.value(line))) << line;
        // Even a typed value must not reach the library, since no record answers to the current
        // code.
        sheet.setValue(2, QStringLiteral("XY"));
        sheet.savebtxtoarray(library, current);
        EXPECT_EQ(library, before);
    }
}

TEST(SheetValues, TwoRecordsWithTheCodeBothReceiveAndTheLaterOverlays)
{
    BendTypeLibrary library(3);
    library[1].setTypeName(QStringLiteral("h51"));
    library[1].setDimLetters(QStringLiteral("ABCDEF"));
    library[1].setHook(1, QStringLiteral("A180"));
    library[1].setBendDirection(1, 3);
    library[2].setTypeName(QStringLiteral("T3"));
    library[3].setTypeName(QStringLiteral("H51"));
    library[3].setDimLetters(QStringLiteral("XY"));
    library[3].setBendDirection(1, 0);

    EditingSheet sheet;
    // Both records are written onto the sheet in turn. XY from record 3 covers the first two
    // characters of ABCDEF and leaves CDEF standing. Its empty hook and its direction 0 write
    // nothing, so A180 and 3 from record 1 remain.
    sheet.savearraytobtx(library, kCode);
    EXPECT_EQ(TrimAll(sheet.value(2)), QStringLiteral("XYCDEF"));
    EXPECT_EQ(TrimAll(sheet.value(5)), QStringLiteral("A180"));
    EXPECT_EQ(TrimAll(sheet.value(58)), QStringLiteral("3"));

    // The merged sheet goes to both records, so the save makes them equal in these fields.
    sheet.savebtxtoarray(library, kCode);
    for (const int i : {1, 3}) {
        EXPECT_EQ(TrimAll(library[i].dimLetters()), QStringLiteral("XYCDEF")) << i;
        EXPECT_EQ(library[i].hook(1), QStringLiteral("A180")) << i;
        EXPECT_EQ(library[i].bendDirection(1), 3) << i;
    }
    EXPECT_EQ(library[2].raw(BendField::DimLetters), QByteArray(12, '\0'));
}

TEST(SheetWriting, PartsKeepTheLineAtEightyCharacters)
{
    EditingSheet sheet;
    // writePrompt and writeValue write over the characters in place: ab replaces two of the 40 and
    // leaves 38 of the v's. setValue replaces the whole value and pads it with blanks. clearValues
    // empties the right half and leaves the prompt.
    sheet.writePrompt(3, QStringLiteral("P"));
    sheet.writeValue(3, QString(50, u'v'));
    EXPECT_EQ(sheet.line(3), QStringLiteral("P").leftJustified(40) + QString(40, u'v'));
    sheet.writeValue(3, QStringLiteral("ab"));
    EXPECT_EQ(sheet.value(3), QStringLiteral("ab") + QString(38, u'v'));
    sheet.setValue(3, QStringLiteral("c"));
    EXPECT_EQ(sheet.value(3), QStringLiteral("c").leftJustified(40));
    sheet.clearValues();
    EXPECT_EQ(sheet.line(3), QStringLiteral("P").leftJustified(80));
    // Lines count from 1 to 100; a number outside that gives an empty string.
    EXPECT_EQ(sheet.line(0), QString());
    EXPECT_EQ(sheet.line(101), QString());
}

} // namespace
