#pragma once

#include "library/bendtyperecord.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class BendTypeLibrary;

// A run of sheet lines that show consecutive elements of one record field. `storedWidth` is how many
// characters of a value the record keeps; 0 for the bend directions, which are integers.
struct SheetLineRun {
    int firstLine;
    int lastLine;
    BendField field;
    int firstElement;
    int storedWidth;
    // A fixed prompt, or with `numbered` the text that the element number follows.
    const char16_t* prompt;
    bool numbered;
};

inline constexpr std::array<SheetLineRun, 19> kSheetLineRuns = {{
    {1, 1, BendField::HeavyLight, 1, 1, u"Heavy or Light Bent (H/L)", false},
    {2, 2, BendField::DimLetters, 1, 12, u"Dimension Letters for this Type ex BCD", false},
    {3, 3, BendField::LengthFormula, 1, 20, u"Tag Length Formula ex A+B+G A+2*PI*R+G", false},
    {4, 4, BendField::LengthFormula2, 1, 20, u"If needed, remainder of Length Formula", false},
    {5, 5, BendField::Hooks, 1, 4, u"Hook #1 examples A180 G135 G90       ", false},
    {6, 6, BendField::Hooks, 2, 4, u"Hook #2                              ", false},
    {8, 8, BendField::BendDeducts, 1, 30, u"Bend Deduct Formula #1 ex AB=90 BC=45", false},
    {9, 16, BendField::BendDeducts, 2, 30, u"Bend Deduct Formula #", true},
    {17, 17, BendField::BendDeducts, 10, 30, u"Bend Deduct, Not angle based, ex .5*J", false},
    {19, 19, BendField::RightTriangles, 1, 3, u"Rt Triangle #1 hypotenuse first ex CHK", false},
    {20, 23, BendField::RightTriangles, 2, 3, u"Right Triangle #", true},
    {25, 25, BendField::LegFormulas, 1, 20, u"Compute leg formula ex O=B+D+F+2*K", false},
    {26, 29, BendField::LegFormulas, 2, 20, u"Compute leg formula #", true},
    {31, 31, BendField::TagDimPlacements, 1, 6, u"Tag dimension placement #1 ex A0205S", false},
    {32, 45, BendField::TagDimPlacements, 2, 6, u"Tag dimension placement #", true},
    {47, 47, BendField::EraseRects, 1, 9, u"Erase Rectangle for zero leg #1 ex A02011028", false},
    {48, 56, BendField::EraseRects, 2, 9, u"Erase Rectangle for zero leg #", true},
    {58, 58, BendField::BendDirections, 1, 0, u"Bnd Dir #1: 1=clock 2=counter 3=up 4=dn", false},
    {59, 66, BendField::BendDirections, 2, 0, u"Bend Direction #", true},
}};

// The record field element that a sheet line shows.
struct SheetLineField {
    BendField field;
    int element;
    int storedWidth;
};

// Nothing for a line without a field (7, 18, 24, 30, 46, 57, 67 to 100, and lines outside the sheet).
std::optional<SheetLineField> SheetFieldForLine(int line);
// 0 when no line shows that element (TypeName, Spare).
int SheetLineForField(BendField field, int element);
// The prompt of a line, cut to 40 characters; empty for a line without one.
QString SheetPrompt(int line);

// The page of 100 lines of 80 characters that pairs a prompt (columns 1 to 40) with a value (columns 41
// to 80) on each line, the line number tying the value to one field of the record being edited.
class EditingSheet {
public:
    static constexpr int kLines = 100;
    static constexpr int kWidth = 80;
    static constexpr int kPartWidth = 40;
    static constexpr int kValueColumn = 41;

    EditingSheet();

    // Lines count from 1; a line outside the sheet reads as empty text and ignores writes.
    QString line(int n) const;
    QString prompt(int n) const;
    QString value(int n) const;
    // Replace characters from the first column of the part on, as many as the text has, never beyond
    // column 80.
    void writePrompt(int n, const QString& text);
    void writeValue(int n, const QString& text);
    // Blanks the value part first, then writes the text.
    void setValue(int n, const QString& text);
    void clearValues();
    void clear();

    void setprompts();
    // Rebuilds the sheet from every record whose code is the same text as `currentBendType`, later
    // records written over earlier ones; prompts only when the code is blank or no record has it.
    void savearraytobtx(const BendTypeLibrary& library, const QString& currentBendType);
    // Stores the values into every record whose code is the same text as `currentBendType`.
    void savebtxtoarray(BendTypeLibrary& library, const QString& currentBendType) const;

private:
    void writeAt(int n, int column, const QString& text);

    std::array<QString, kLines> m_lines;
};
