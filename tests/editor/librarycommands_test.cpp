#include "editor/bendtypelibrary.h"
#include "editor/librarycommands.h"
#include "util/text.h"

#include <gtest/gtest.h>

namespace {

using namespace LibraryCommands;

BendTypeRecord Record(const QString& code, const QString& formula)
{
    BendTypeRecord r;
    r.setTypeName(code);
    r.setLengthFormula(formula);
    return r;
}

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
    BendTypeLibrary into(2);
    into[2] = Record(QStringLiteral("A1"), QStringLiteral("OWN"));
    BendTypeLibrary from(3);
    from[1] = Record(QStringLiteral("B2"), QStringLiteral("ONE"));
    from[3] = Record(QStringLiteral("b2"), QStringLiteral("TWO"));
    int questions = 0;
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
