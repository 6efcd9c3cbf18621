/*
 * Checks the library commands that work without a sheet. MergeBendTypes copies records from one
 * library into another and asks through a callback before it replaces a code already there.
 * NormalisedCode brings a typed code into its stored form, and FloppyDrive and FloppyTarget turn a
 * typed drive into a file name.
 */
#include "editor/librarycommands.h"
#include "library/bendtypelibrary.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace LibraryCommands;

BendTypeRecord Record(const QString& code, const QString& formula)
{
    BendTypeRecord r;
    r.setTypeName(code);
    r.setLengthFormula(formula);
    return r;
}

// The code is left untrimmed, so its padding to 3 characters shows in the expected texts, as in A1
// =OWN.
QStringList Contents(const BendTypeLibrary& library)
{
    QStringList out;
    for (int i = 1; i <= library.count(); ++i)
        out << library[i].typeName() + u'=' + TrimAll(library[i].lengthFormula());
    return out;
}

TEST(MergeBendTypes, ACodeHeldTwiceIsReplacedAtItsFirstRecord)
{
    BendTypeLibrary into(3);
    into[1] = Record(QStringLiteral("A1"), QStringLiteral("OWN"));
    into[2] = Record(QStringLiteral(" h5"), QStringLiteral("FIRST"));
    into[3] = Record(QStringLiteral("H5"), QStringLiteral("SECOND"));
    BendTypeLibrary from(1);
    from[1] = Record(QStringLiteral("H5 "), QStringLiteral("NEW"));
    QStringList asked;
    // The question comes once although two records hold the code. It is passed in trimmed upper
    // case, and a yes replaces the first match and leaves the second.
    const MergeCounts counts = MergeBendTypes(into, from, [&](const QString& code) {
        asked << code;
        return QStringLiteral("y");
    });
    EXPECT_EQ(asked, QStringList{QStringLiteral("H5")});
    EXPECT_EQ(Contents(into),
        (QStringList{QStringLiteral("A1 =OWN"), QStringLiteral("H5 =NEW"), QStringLiteral("H5 =SECOND")}));
    EXPECT_EQ(counts.replaced, 1);
    EXPECT_EQ(counts.added, 0);
}

TEST(MergeBendTypes, ABlankFirstRecordTakesTheFirstNewCodeWhichLaterCodesThenMeet)
{
    // Record 1 of into and record 2 of from stay blank. The first is filled by B2 instead of a new
    // record being added; the second is passed over.
    BendTypeLibrary into(2);
    into[2] = Record(QStringLiteral("A1"), QStringLiteral("OWN"));
    BendTypeLibrary from(3);
    from[1] = Record(QStringLiteral("B2"), QStringLiteral("ONE"));
    from[3] = Record(QStringLiteral("b2"), QStringLiteral("TWO"));
    int questions = 0;
    // The question is about b2, which meets the B2 just merged in. The answer n keeps ONE, and the
    // refusal is not counted as a cancel.
    const MergeCounts counts = MergeBendTypes(into, from, [&](const QString&) {
        ++questions;
        return QStringLiteral("n");
    });
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Contents(into), (QStringList{QStringLiteral("B2 =ONE"), QStringLiteral("A1 =OWN")}));
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(counts.replaced, 0);
    EXPECT_FALSE(counts.cancelled);
}

// A code is kept as the library stores it, so that the record created under it is found again.
TEST(NormalisedCode, IsSpelledAsTheLibraryStoresIt)
{
    // Blanks and NULs at the ends go first, then the code is cut to 3 characters. A character the
    // library cannot store becomes a question mark, and one made of a surrogate pair becomes a
    // single one, so AB still fits behind it.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(" h51 "), QStringLiteral("H51")},
        {QStringLiteral("abcdef"), QStringLiteral("ABC")},
        {QString::fromUtf8("\xc3\xa9x"), QString::fromUtf8("\xc3\x89X")},
        {QString::fromUtf8("AB\xc4\x81"), QStringLiteral("AB?")},
        {QString::fromUtf8("\xf0\x9f\x98\x80"
                           "AB"),
            QStringLiteral("?AB")},
        {QString::fromUtf8("AB CD"), QStringLiteral("AB ")},
        {QStringLiteral("-") + QChar(u'\0') + QStringLiteral(" ") + QChar(u'\0'), QStringLiteral("-")},
    };
    for (const auto& [typed, code] : cases) {
        EXPECT_EQ(LibraryCommands::NormalisedCode(typed), code) << typed.toStdString();
        BendTypeLibrary library;
        // last() is record 1 here, as a new library starts with one record. Finding the code again
        // shows that storing it altered nothing.
        library.last().setTypeName(LibraryCommands::NormalisedCode(typed));
        EXPECT_EQ(library.find(LibraryCommands::NormalisedCode(typed)), 1) << typed.toStdString();
    }
}

TEST(FloppyTarget, OnlyASingleDriveLetterNamesATarget)
{
    struct Case {
        QString answer;
        QString target;
    };
    const Case cases[] = {
        {QStringLiteral("b"), QStringLiteral("B:BENDARIO.DAT")},
        {QStringLiteral(" a: "), QStringLiteral("A:BENDARIO.DAT")},
        {QStringLiteral(":z:"), QStringLiteral("Z:BENDARIO.DAT")},
        {QString(), QString()},
        {QStringLiteral(":"), QString()},
        {QStringLiteral("AB"), QString()},
        {QStringLiteral("1"), QString()},
        {QStringLiteral("\\"), QString()},
        {QStringLiteral("\u00e4"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        EXPECT_EQ(
            FloppyTarget(FloppyDrive(c.answer), QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT")), c.target);
    }
}

} // namespace
