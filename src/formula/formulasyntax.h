#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <cstdint>

// The tokens of the formula language. A run of letters is one token: "PI" is the constant, two or more
// letters directly before "(" a function name, one letter a dimension letter, any other run a word the
// language does not have (AB where A*B was meant).
enum class FormulaTokenKind {
    Number,
    Letter,
    Pi,
    Function,
    Word,
    Plus,
    Minus,
    Star,
    Slash,
    Open,
    Close,
    Equals,
    Blank,
    Other,
};

struct FormulaToken {
    FormulaTokenKind kind;
    int column; // 1-based, in the text given to the tokenizer
    int length;
};

QList<FormulaToken> TokenizeFormula(QStringView text);

enum class FindingSeverity { Error, Warning };

struct FormulaFinding {
    int line = 0;
    int column = 0; // 1-based, in the line's value
    FindingSeverity severity = FindingSeverity::Error;
    QString message;

    friend bool operator==(const FormulaFinding&, const FormulaFinding&) = default;
};

// The language's letters are A to Z; a small letter reads as its capital, as the editor upper-cases entries.
inline bool IsFormulaLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

inline bool IsFormulaDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

inline QChar FormulaUpper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - u'a' + u'A') : c;
}

// Dimension letters as a set, bit 0 for A.
using LetterSet = std::uint32_t;

inline constexpr LetterSet LetterBit(QChar letter)
{
    return LetterSet{1} << (letter.unicode() - u'A');
}

struct LetterUse {
    QChar letter;
    int column;
};

// What checking one expression found beside its findings: the letters it uses, in order.
struct ExpressionFacts {
    QVarLengthArray<LetterUse, 32> uses;
};

enum class ExpressionKind {
    Plain,
    // A bend deduct of lines 8 to 16: a number added or subtracted is read as radians.
    AngleBased,
};

// Checks `text` as one expression. Columns of the findings count from `firstColumn` for the text's first
// character; every finding gets `line`. Findings are appended to `findings`.
ExpressionFacts CheckExpression(
    QStringView text, int firstColumn, int line, ExpressionKind kind, QList<FormulaFinding>& findings);

// The functions the suite evaluates; any other name is read as a mistake, and a warning says so.
bool IsKnownFormulaFunction(QStringView name);
