/*
 * Builds small bend type libraries in memory, writes them to disk and runs the command line tool's
 * check command on them with --formulas. The fixture's one helper takes a library and the extra
 * options and returns the finished run, so each test compares only exit code, text or JSON. The
 * sample library is shared by the first three tests, and the expected lines, columns and record
 * numbers follow from its formulas. The last test builds its own large library to pin the order of
 * findings.
 */
#include "clirunner.h"
#include "library/bendtypelibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class CheckFormulas : public CliTest {
protected:
    CliRun check(const BendTypeLibrary& library, const QStringList& options)
    {
        // The library's raw bytes are the file format, so no saving step stands between it and the
        // tool. Each call writes the same file name, so a later call in a test replaces the file
        // of the earlier one.
        const QString path = write(QStringLiteral("lib.dat"), QByteArray(library.data(), library.byteSize()));
        return runCli(QStringList{QStringLiteral("check"), path} + options);
    }
};

// H51 has an error and a warning, S60 a warning only, X12 nothing to say.
BendTypeLibrary sample()
{
    BendTypeLibrary library(3);
    library[1].setTypeName(QStringLiteral("H51"));
    library[1].setDimLetters(QStringLiteral("BCD"));
    library[1].setLengthFormula(QStringLiteral("B+*D"));
    library[1].setBendDeduct(1, QStringLiteral("BC=45-ARCTAN(D/C)"));
    library[2].setTypeName(QStringLiteral("S60"));
    library[2].setDimLetters(QStringLiteral("AB"));
    library[2].setLengthFormula(QStringLiteral("A+B+J"));
    library[3].setTypeName(QStringLiteral("X12"));
    library[3].setDimLetters(QStringLiteral("ABCHK"));
    // Multiplying by (PI/180) is what keeps 180 from the radians warning that 45 gets in H51, and
    // K and H are both among the dimension letters.
    library[3].setBendDeduct(2, QStringLiteral("BC=180*(PI/180)-ARCTAN(K/H)"));
    return library;
}

TEST_F(CheckFormulas, ListsEveryFindingAndCountsErrorsAsProblems)
{
    const CliRun r = check(sample(), {QStringLiteral("--formulas")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join(u'\n').toStdString();
    EXPECT_EQ(r.out,
        QStringLiteral("records: 3\n"
                       "trailing bytes: 0\n"
                       "H51 line 3 col 3: error: * follows + with nothing between them; write a letter, number or "
                       "bracket between them, or remove one\n"
                       "H51 line 8 col 4: warning: 45 is read as radians; write 45*(PI/180)\n"
                       "S60 line 3 col 5: warning: J is not named by this bend type; add it to the dimension "
                       "letters (line 2) or give it a leg formula\n"
                       "1 problem found\n"
                       "2 formula warnings (not counted as problems without --strict)\n"));
}

TEST_F(CheckFormulas, WarningsAreProblemsOnlyWhenStrict)
{
    BendTypeLibrary library = sample();
    // Mending the length formula removes the sample's one error and leaves two warnings, the 45 in
    // H51 and the J in S60, hence 0 without --strict and 2 problems with it.
    library[1].setLengthFormula(QStringLiteral("B+D"));
    EXPECT_EQ(check(library, {QStringLiteral("--formulas")}).exitCode, 0);
    const CliRun strict = check(library, {QStringLiteral("--formulas"), QStringLiteral("--strict")});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_TRUE(strict.out.endsWith(QStringLiteral("2 problems found\n"))) << strict.out.toStdString();
    // Without --formulas the check is the structural one alone.
    const CliRun plain = check(sample(), {});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_FALSE(plain.out.contains(QStringLiteral("H51")));
}

TEST_F(CheckFormulas, JsonGivesAnObjectPerFinding)
{
    const CliRun r = check(sample(), {QStringLiteral("--formulas"), QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 1);
    const QJsonObject top = QJsonDocument::fromJson(r.outBytes).object();
    // Formula findings have their own array. The problems array stays empty although the exit code
    // is 1.
    EXPECT_EQ(top.value(QStringLiteral("problems")).toArray().size(), 0);
    const QJsonArray findings = top.value(QStringLiteral("findings")).toArray();
    ASSERT_EQ(findings.size(), 3);
    const QJsonObject first = findings[0].toObject();
    // QJsonObject gives its keys sorted, so this list must stay in alphabetical order.
    EXPECT_EQ(first.keys(),
        (QStringList{QStringLiteral("code"), QStringLiteral("column"), QStringLiteral("line"),
            QStringLiteral("message"), QStringLiteral("record"), QStringLiteral("severity")}));
    EXPECT_EQ(first.value(QStringLiteral("code")).toString(), QStringLiteral("H51"));
    EXPECT_EQ(first.value(QStringLiteral("record")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("line")).toInt(), 3);
    EXPECT_EQ(first.value(QStringLiteral("column")).toInt(), 3);
    EXPECT_EQ(first.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
    EXPECT_EQ(findings[2].toObject().value(QStringLiteral("record")).toInt(), 2);
    EXPECT_EQ(findings[2].toObject().value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
}

// The records are checked in blocks on several threads; what they find still comes in record order.
TEST_F(CheckFormulas, FindingsOfALargeLibraryComeInRecordOrder)
{
    const int records = 20'000;
    BendTypeLibrary library(records);
    for (int i = 1; i <= records; ++i) {
        library[i].setTypeName(QString::number(i % 1000));
        library[i].setDimLetters(QStringLiteral("AB"));
        // Every seventh record has an unclosed bracket and gives one finding, 20,000 / 7 = 2857 in
        // all, the last in record 19,999. Codes repeat every 1000 records, so the record number
        // identifies a finding, not the code.
        library[i].setLengthFormula(i % 7 == 0 ? QStringLiteral("A+(B") : QStringLiteral("A+B"));
    }
    const CliRun r = check(library, {QStringLiteral("--formulas"), QStringLiteral("--json")});
    const QJsonArray findings
        = QJsonDocument::fromJson(r.outBytes).object().value(QStringLiteral("findings")).toArray();
    ASSERT_EQ(findings.size(), records / 7);
    for (int k = 0; k < findings.size(); ++k)
        ASSERT_EQ(findings[k].toObject().value(QStringLiteral("record")).toInt(), 7 * (k + 1));
}

} // namespace
