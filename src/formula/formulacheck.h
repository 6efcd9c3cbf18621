#pragma once

#include "formula/formulasyntax.h"

#include <QList>
#include <QString>

// One value of a bend type as its sheet line holds it, with the number of characters its field stores.
struct FormulaLineValue {
    int line = 0;
    QString text;
    int storedWidth = 0;
};

// The same without a copy of the text, for a caller that decodes many bend types.
struct FormulaLineView {
    int line = 0;
    QStringView text;
    int storedWidth = 0;
};

// Sheet lines whose values the checker reads.
namespace FormulaLines {
inline constexpr int kDimLetters = 2;
inline constexpr int kLengthFormula = 3;
inline constexpr int kLengthFormula2 = 4;
inline constexpr int kFirstHook = 5;
inline constexpr int kLastHook = 6;
inline constexpr int kFirstAngleDeduct = 8;
inline constexpr int kLastAngleDeduct = 16;
inline constexpr int kPlainDeduct = 17;
inline constexpr int kFirstTriangle = 19;
inline constexpr int kLastTriangle = 23;
inline constexpr int kFirstLeg = 25;
inline constexpr int kLastLeg = 29;
inline constexpr int kFirstPlacement = 31;
inline constexpr int kLastPlacement = 45;
inline constexpr int kFirstEraseRect = 47;
inline constexpr int kLastEraseRect = 56;
inline constexpr int kLastChecked = 56;
} // namespace FormulaLines

// Every finding of one bend type, ordered by line and column. A line the values do not give is empty;
// other lines are not read. Leading and trailing blanks and NULs of a value are not part of it, but
// columns count from the value's first character as given.
QList<FormulaFinding> CheckBendTypeFormulas(const QList<FormulaLineValue>& values);
QList<FormulaFinding> CheckBendTypeFormulas(const FormulaLineView* values, qsizetype count);

bool HasError(const QList<FormulaFinding>& findings);
QString SeverityName(FindingSeverity severity);
