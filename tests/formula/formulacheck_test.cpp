#include "formula/formulacheck.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

struct Expected {
    int line;
    int column;
    FindingSeverity severity;
    const char* messagePart; // a part of the message that says what is wrong or what to write
};

constexpr FindingSeverity E = FindingSeverity::Error;
constexpr FindingSeverity W = FindingSeverity::Warning;

// A bend type that names A to H, K and R, so that a formula's letters are named unless a case says not.
QList<FormulaLineValue> Named(QList<FormulaLineValue> values)
{
    values.prepend({2, QStringLiteral("ABCDEFGHKR"), 12});
    return values;
}

FormulaLineValue V(int line, const char* text, int width = 40)
{
    return {line, QString::fromUtf8(text), width};
}

struct Case {
    const char* name;
    QList<FormulaLineValue> values;
    QList<Expected> expected;
};

QList<Case> Cases()
{
    return {
        // Sound bend types: the examples the prompts and the grid give.
        {"prompt examples",
            Named({V(3, "A+B+G"), V(5, "A180"), V(6, "G135"), V(8, "AB=90*(PI/180)"), V(9, "BC=45*(PI/180)"),
                V(10, "AB=135*(PI/180)"), V(11, "CD=180*(PI/180)-ARCTAN(K/H)"), V(12, "CD=90*(PI/180)-ARCTAN(K/H)"),
                V(17, ".5*B"), V(19, "CHK"), V(25, "O=B+D+F+2*K"), V(31, "A0205S"), V(47, "A02011028")}),
            {}},
        {"circle length", Named({V(3, "A+2*PI*R+G"), V(5, "G90"), V(13, "AB=-22.5*(PI/180)+.5*(H-K)")}), {}},
        {"split inside a number", Named({V(3, "A+B+C+D+E+F+G+H+K+22"), V(4, ".5*R")}), {}},
        {"zero angle is the same in both", Named({V(8, "AB=0")}), {}},

        // Brackets.
        {"bracket not closed", Named({V(3, "(A+B")}), {{3, 1, E, "is not closed"}}},
        {"bracket closes nothing", Named({V(3, "A+B)")}), {{3, 4, E, "closes no bracket"}}},
        {"function bracket not closed", Named({V(11, "CD=90*(PI/180)-ARCTAN(K/H")}), {{11, 22, E, "not closed"}}},
        {"empty brackets", Named({V(3, "A*()")}), {{3, 4, E, "empty brackets"}}},

        // Operators without an operand.
        {"two operators", Named({V(3, "B+*D")}), {{3, 3, E, "* follows + with nothing between them"}}},
        {"operator at the end", Named({V(3, "A+")}), {{3, 2, E, "+ has nothing after it"}}},
        {"operator at the start", Named({V(3, "*A")}), {{3, 1, E, "* has nothing before it"}}},
        {"operator before a bracket end", Named({V(3, "(A-)*B")}), {{3, 4, E, ") follows - with nothing"}}},
        {"no operator", Named({V(3, "2A+B")}), {{3, 2, E, "write 2*A for a product"}}},
        {"word of letters", Named({V(3, "2*PIR")}), {{3, 3, E, "write PI*R"}}},

        // Characters.
        {"outside the language", Named({V(3, "A+B^2")}), {{3, 4, E, "\"^\" is not part of the formula language"}}},
        {"decimal comma", Named({V(3, "A+2,5")}), {{3, 4, E, "write a decimal point"}}},
        {"two decimal points", Named({V(3, "A+2.5.1")}), {{3, 3, E, "more than one decimal point"}}},
        {"blank inside", Named({V(3, "A+ B")}), {{3, 3, W, "a blank inside the formula"}}},
        {"lower case letters are letters", Named({V(3, "a+b")}), {}},

        // Functions.
        {"unknown function", Named({V(11, "CD=90*(PI/180)-ARCTN(K/H)")}), {{11, 16, W, "did you mean ARCTAN?"}}},

        // Bend deduct forms and angles.
        {"deduct without letters", Named({V(8, "90*(PI/180)")}), {{8, 1, E, "two dimension letters, = and"}}},
        {"deduct of one letter", Named({V(8, "A=90*(PI/180)")}), {{8, 1, E, "as AB=90*(PI/180)"}}},
        {"deduct with nothing after =", Named({V(8, "AB=")}), {{8, 3, E, "= has no formula after it"}}},
        {"bare angle added", Named({V(8, "AB=45-ARCTAN(K/H)")}),
            {{8, 4, W, "45 is read as radians; write 45*(PI/180)"}}},
        {"bare angle alone", Named({V(16, "AB=22.5")}), {{16, 4, W, "22.5 is read as radians; write 22.5*(PI/180)"}}},
        {"bare angle subtracted", Named({V(8, "AB=ARCTAN(K/H)-(90)")}), {{8, 17, W, "90 is read as radians"}}},
        {"factor is not an angle", Named({V(8, "AB=2*ARCTAN(K/H)")}), {}},
        {"numbers inside a function are not angles", Named({V(8, "AB=ARCTAN(K/H+1)")}), {}},
        {"no radian rule on the plain deduct", Named({V(17, "5+B")}), {}},
        {"plain deduct with letters", Named({V(17, "AB=.5*B")}), {{17, 3, E, "remove \"AB=\""}}},

        // Leg formulas.
        {"leg formula not in its form", Named({V(25, "OB+D")}), {{25, 1, E, "one letter, = and its formula"}}},
        {"leg formula of itself", Named({V(25, "O=B+O")}), {{25, 5, E, "O is computed from itself"}}},
        {"leg formulas in a circle", Named({V(25, "O=B+P"), V(26, "P=C+Q"), V(27, "Q=O*2")}),
            {{25, 5, E, "(O -> P -> Q -> O)"}, {26, 5, E, "(P -> Q -> O -> P)"}, {27, 3, E, "(Q -> O -> P -> Q)"}}},
        {"leg formulas in a chain", Named({V(25, "O=B+P"), V(26, "P=C+D")}), {}},

        // Triangles and hooks.
        {"triangle of two letters", Named({V(19, "CH")}), {{19, 1, E, "three different dimension letters"}}},
        {"triangle with a letter twice", Named({V(20, "CHC")}), {{20, 1, E, "three different"}}},
        {"hook without an angle", Named({V(5, "A")}), {{5, 1, W, "a dimension letter and an angle in degrees"}}},
        {"hook with a sign", Named({V(5, "A-90")}), {{5, 2, E, "as A180, G135 or G90"}}},

        // Letters nobody names.
        {"letter not named", {V(2, "AB"), V(3, "A+B+J")}, {{3, 5, W, "J is not named by this bend type"}}},
        {"named by a leg formula, a triangle and a hook",
            {V(2, "B"), V(3, "O+C+K+G"), V(5, "G90"), V(19, "BCK"), V(25, "O=B*2")}, {}},
        {"named by a placement", {V(2, "B"), V(3, "B+E"), V(31, "E1012W")}, {}},
        {"deduct letters are uses", {V(2, "BC"), V(8, "BD=90*(PI/180)")}, {{8, 2, W, "D is not named"}}},
        {"dimension letter twice", {V(2, "BCB")}, {{2, 3, W, "B is named twice"}}},

        // Placement and erase codes: characters against the examples.
        {"placement with a digit for a letter", Named({V(31, "A02055")}), {{31, 6, W, "has a letter here"}}},
        {"placement cut short", Named({V(32, "A02")}), {{32, 3, W, "has 6 characters"}}},
        {"erase rectangle with a letter", Named({V(47, "A0201102X")}), {{47, 9, W, "has a digit here"}}},

        // What the field cuts.
        {"leg formula of 21 characters", Named({V(25, "O=B+D+F+2*K+2*H+R+G+A", 20)}),
            {{25, 21, W, "\"O=B+D+F+2*K+2*H+R+G+\" is kept and \"A\" is cut off"}}},
        {"dimension letters beyond 12", {V(2, "ABCDEFGHJKLMN", 12)}, {{2, 13, W, "this line stores 12 characters"}}},
    };
}

QString Describe(const QList<FormulaFinding>& findings)
{
    QStringList lines;
    for (const FormulaFinding& f : findings)
        lines << QStringLiteral("%1:%2 %3: %4").arg(f.line).arg(f.column).arg(SeverityName(f.severity), f.message);
    return lines.join(u'\n');
}

// Twice over: what a formula gave is kept for the next bend type that holds the same text.
TEST(FormulaCheck, FindsWhatEachCaseHolds)
{
    for (int round = 1; round <= 2; ++round) {
        for (const Case& c : Cases()) {
            SCOPED_TRACE(c.name);
            const QList<FormulaFinding> found = CheckBendTypeFormulas(c.values);
            const std::string shown = Describe(found).toStdString();
            ASSERT_EQ(found.size(), c.expected.size()) << "round " << round << "\n" << shown;
            for (int i = 0; i < found.size(); ++i) {
                const Expected& e = c.expected[i];
                EXPECT_EQ(found[i].line, e.line) << shown;
                EXPECT_EQ(found[i].column, e.column) << shown;
                EXPECT_EQ(found[i].severity, e.severity) << shown;
                EXPECT_TRUE(found[i].message.contains(QString::fromUtf8(e.messagePart))) << shown;
            }
        }
    }
}

// The tag length formula is one text over lines 3 and 4: a finding in the remainder is placed on line 4,
// counted from its own first character.
TEST(FormulaCheck, PlacesTheLengthFormulaRemainderOnItsOwnLine)
{
    const QList<FormulaFinding> found
        = CheckBendTypeFormulas(Named({V(3, "A+B+C+D+E+F+G+H+K+2"), V(4, "+*R"), V(25, "  O=B+ D")}));
    ASSERT_EQ(found.size(), 2) << Describe(found).toStdString();
    EXPECT_EQ(found[0].line, 4);
    EXPECT_EQ(found[0].column, 2);
    // Leading blanks are not part of a value, but columns still count them.
    EXPECT_EQ(found[1].line, 25);
    EXPECT_EQ(found[1].column, 7);
}

// One mistake gives one finding, not a finding for every token after it.
TEST(FormulaCheck, StopsAtTheFirstSyntaxErrorOfAValue)
{
    const QList<FormulaFinding> found = CheckBendTypeFormulas(Named({V(3, "A+*B+*C//D")}));
    ASSERT_EQ(found.size(), 1) << Describe(found).toStdString();
    EXPECT_EQ(found[0].column, 3);
}

// The same formula in another place of another bend type: its letters are told at their own columns.
TEST(FormulaCheck, ARepeatedFormulaIsPlacedWhereItStands)
{
    const QList<FormulaFinding> first = CheckBendTypeFormulas({V(2, "B"), V(25, "O=B+Z")});
    const QList<FormulaFinding> second = CheckBendTypeFormulas({V(2, "B"), V(26, "   O=B+Z")});
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first[0].column, 5);
    EXPECT_EQ(second[0].line, 26);
    EXPECT_EQ(second[0].column, 8);
}

} // namespace
