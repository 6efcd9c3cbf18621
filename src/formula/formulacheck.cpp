#include "formulacheck.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

using namespace FormulaLines;

bool IsPad(QChar c)
{
    return c == u' ' || c == QChar(0);
}

// A value without the blanks and NULs around it, and the column of its first character.
struct Value {
    QStringView text;
    int firstColumn = 1;
    int storedWidth = 0;
    bool given = false;
};

class BendTypeCheck {
public:
    BendTypeCheck(const FormulaLineView* values, qsizetype count)
    {
        for (qsizetype k = 0; k < count; ++k) {
            const FormulaLineView& v = values[k];
            if (v.line < 1 || v.line > kLastChecked)
                continue;
            const QStringView text = v.text;
            qsizetype start = 0;
            qsizetype end = text.size();
            while (start < end && IsPad(text[start]))
                ++start;
            while (end > start && IsPad(text[end - 1]))
                --end;
            Value& value = m_values[v.line];
            value.text = text.mid(start, end - start);
            value.firstColumn = static_cast<int>(start) + 1;
            value.given = !value.text.isEmpty();
            value.storedWidth = v.storedWidth;
        }
        // After all values are in: a line given twice keeps its later value.
        for (int line = 1; line <= kLastChecked; ++line) {
            const Value& value = m_values[line];
            const int width = value.storedWidth;
            if (width > 0 && value.text.size() > width)
                add(line, value.firstColumn + width, FindingSeverity::Warning,
                    QStringLiteral("this line stores %1 characters: \"%2\" is kept and \"%3\" is cut off; shorten "
                                   "the value")
                        .arg(width)
                        .arg(value.text.left(width), value.text.mid(width)));
        }
    }

    QList<FormulaFinding> run()
    {
        dimensionLetters();
        hooks();
        triangles();
        placementCodes(kFirstPlacement, kLastPlacement, u"A0205S", QStringLiteral("tag dimension placement"));
        placementCodes(kFirstEraseRect, kLastEraseRect, u"A02011028", QStringLiteral("erase rectangle"));
        legFormulas();
        lengthFormula();
        angleDeducts();
        plainDeduct();
        unnamedLetters();
        std::stable_sort(m_findings.begin(), m_findings.end(), [](const FormulaFinding& a, const FormulaFinding& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        return m_findings;
    }

private:
    struct Use {
        int line;
        LetterUse use;
    };

    void add(int line, int column, FindingSeverity severity, const QString& message)
    {
        m_findings.append({line, column, severity, message});
    }

    void name(QChar letter)
    {
        if (IsFormulaLetter(letter))
            m_named |= LetterBit(FormulaUpper(letter));
    }

    void used(int line, const ExpressionFacts& facts)
    {
        for (const LetterUse& use : facts.uses)
            m_uses.push_back({line, use});
    }

    void dimensionLetters()
    {
        const Value& v = m_values[kDimLetters];
        LetterSet seen = 0;
        for (int i = 0; i < v.text.size(); ++i) {
            const QChar c = v.text[i];
            const int column = v.firstColumn + i;
            if (!IsFormulaLetter(c)) {
                add(kDimLetters, column, FindingSeverity::Warning,
                    QStringLiteral("dimension letters are letters alone, as BCD; remove \"%1\"").arg(c));
                continue;
            }
            const LetterSet bit = LetterBit(FormulaUpper(c));
            if (seen & bit)
                add(kDimLetters, column, FindingSeverity::Warning,
                    QStringLiteral("%1 is named twice among the dimension letters; remove one").arg(FormulaUpper(c)));
            seen |= bit;
        }
        m_named |= seen;
    }

    void hooks()
    {
        for (int line = kFirstHook; line <= kLastHook; ++line) {
            const Value& v = m_values[line];
            if (!v.given)
                continue;
            int bad = -1;
            for (int i = 0; i < v.text.size() && bad < 0; ++i)
                if (!(i == 0 ? IsFormulaLetter(v.text[i]) : IsFormulaDigit(v.text[i])))
                    bad = i;
            if (bad < 0 && v.text.size() < 2)
                bad = 0;
            if (bad < 0) {
                name(v.text[0]);
                continue;
            }
            const QChar c = v.text[bad];
            const bool outside = !IsFormulaLetter(c) && !IsFormulaDigit(c) && c != u' ';
            add(line, v.firstColumn + bad, outside ? FindingSeverity::Error : FindingSeverity::Warning,
                QStringLiteral("a hook is a dimension letter and an angle in degrees, as A180, G135 or G90"));
            if (IsFormulaLetter(v.text[0]))
                name(v.text[0]);
        }
    }

    void triangles()
    {
        for (int line = kFirstTriangle; line <= kLastTriangle; ++line) {
            const Value& v = m_values[line];
            if (!v.given)
                continue;
            LetterSet seen = 0;
            bool sound = v.text.size() == 3;
            for (QChar c : v.text) {
                if (!IsFormulaLetter(c) || (seen & LetterBit(FormulaUpper(c)))) {
                    sound = false;
                    continue;
                }
                seen |= LetterBit(FormulaUpper(c));
            }
            m_named |= seen;
            if (!sound)
                add(line, v.firstColumn, FindingSeverity::Error,
                    QStringLiteral("a right triangle is three different dimension letters, hypotenuse first, as "
                                   "CHK"));
        }
    }

    // Placement and erase codes are not decoded: each character is held against the kind of character
    // (letter or digit) that stands in its place in the example.
    void placementCodes(int first, int last, QStringView example, const QString& what)
    {
        for (int line = first; line <= last; ++line) {
            const Value& v = m_values[line];
            if (!v.given)
                continue;
            if (IsFormulaLetter(v.text[0]))
                name(v.text[0]);
            const qsizetype n = std::min(v.text.size(), example.size());
            int bad = -1;
            for (int i = 0; i < n && bad < 0; ++i) {
                const bool letter = IsFormulaLetter(example[i]);
                if (letter ? !IsFormulaLetter(v.text[i]) : !IsFormulaDigit(v.text[i]))
                    bad = i;
            }
            if (bad >= 0) {
                add(line, v.firstColumn + bad, FindingSeverity::Warning,
                    QStringLiteral("a %1 code has a %2 here, as in %3")
                        .arg(what, IsFormulaLetter(example[bad]) ? QStringLiteral("letter") : QStringLiteral("digit"),
                            example));
            } else if (v.text.size() < example.size()) {
                add(line, v.firstColumn + static_cast<int>(v.text.size()) - 1, FindingSeverity::Warning,
                    QStringLiteral("a %1 code has %2 characters, as %3").arg(what).arg(example.size()).arg(example));
            }
        }
    }

    void legFormulas()
    {
        // Leg letter by line, for the legs whose formula has its form.
        std::array<QChar, kLastLeg + 1> legOf{};
        std::array<QVarLengthArray<LetterUse, 16>, kLastLeg - kFirstLeg + 1> usesOf; // by line from kFirstLeg
        for (int line = kFirstLeg; line <= kLastLeg; ++line) {
            const Value& v = m_values[line];
            if (!v.given)
                continue;
            const bool form = v.text.size() >= 2 && IsFormulaLetter(v.text[0]) && v.text[1] == u'=';
            if (!form) {
                add(line, v.firstColumn, FindingSeverity::Error,
                    QStringLiteral("a leg formula is one letter, = and its formula, as O=B+D+F+2*K"));
                const qsizetype equals = v.text.indexOf(u'=');
                if (equals >= 0)
                    used(line,
                        CheckExpression(v.text.mid(equals + 1), v.firstColumn + static_cast<int>(equals) + 1, line,
                            ExpressionKind::Plain, m_findings));
                continue;
            }
            const QChar leg = FormulaUpper(v.text[0]);
            name(leg);
            if (v.text.size() == 2) {
                add(line, v.firstColumn + 1, FindingSeverity::Error,
                    QStringLiteral("= has no formula after it; write the leg's formula, as O=B+D+F+2*K"));
                continue;
            }
            const ExpressionFacts facts
                = CheckExpression(v.text.mid(2), v.firstColumn + 2, line, ExpressionKind::Plain, m_findings);
            used(line, facts);
            legOf[line] = leg;
            usesOf[line - kFirstLeg].append(facts.uses.constData(), facts.uses.size());
            for (const LetterUse& use : facts.uses) {
                if (use.letter == leg) {
                    add(line, use.column, FindingSeverity::Error,
                        QStringLiteral("%1 is computed from itself; write %1's formula from other letters").arg(leg));
                    break;
                }
            }
        }
        // The line of the first formula computing a letter.
        auto lineOf = [&](QChar letter) {
            for (int line = kFirstLeg; line <= kLastLeg; ++line)
                if (legOf[line] == letter)
                    return line;
            return 0;
        };
        // A path of leg formulas from `from` back to `to`, as "O -> P -> O"; empty when there is none.
        auto pathBack = [&](QChar from, QChar to) {
            QList<QChar> path{from};
            LetterSet visited = LetterBit(from);
            std::function<bool(QChar)> walk = [&](QChar at) -> bool {
                const int line = lineOf(at);
                if (line == 0)
                    return false;
                for (const LetterUse& use : usesOf[line - kFirstLeg]) {
                    if (use.letter == to) {
                        path.append(to);
                        return true;
                    }
                    if (visited & LetterBit(use.letter))
                        continue;
                    visited |= LetterBit(use.letter);
                    path.append(use.letter);
                    if (walk(use.letter))
                        return true;
                    path.removeLast();
                }
                return false;
            };
            return walk(from) ? path : QList<QChar>{};
        };
        for (int line = kFirstLeg; line <= kLastLeg; ++line) {
            const QChar leg = legOf[line];
            if (leg.isNull() || lineOf(leg) != line)
                continue;
            for (const LetterUse& use : usesOf[line - kFirstLeg]) {
                if (use.letter == leg || lineOf(use.letter) == 0)
                    continue;
                const QList<QChar> rest = pathBack(use.letter, leg);
                if (rest.isEmpty())
                    continue;
                QString shown(leg);
                for (QChar c : rest)
                    shown += QStringLiteral(" -> ") + c;
                add(line, use.column, FindingSeverity::Error,
                    QStringLiteral("leg formulas compute each other in a circle (%1); compute one of them from "
                                   "dimension letters alone")
                        .arg(shown));
                break;
            }
        }
    }

    // Lines 3 and 4 are one formula; the split at 20 characters falls anywhere, even inside a number.
    void lengthFormula()
    {
        const Value& first = m_values[kLengthFormula];
        const Value& second = m_values[kLengthFormula2];
        if (!first.given && !second.given)
            return;
        // Most tag length formulas fit on line 3: no joined copy for those.
        const QString joined = second.given ? first.text.toString() + second.text.toString() : QString();
        const int split = static_cast<int>(first.text.size());
        QList<FormulaFinding> found;
        const ExpressionFacts facts = CheckExpression(
            second.given ? QStringView(joined) : first.text, 1, kLengthFormula, ExpressionKind::Plain, found);
        auto place = [&](int column) {
            return column <= split ? std::pair{kLengthFormula, first.firstColumn + column - 1}
                                   : std::pair{kLengthFormula2, second.firstColumn + column - split - 1};
        };
        for (FormulaFinding f : found) {
            std::tie(f.line, f.column) = place(f.column);
            m_findings.append(f);
        }
        for (LetterUse use : facts.uses) {
            const auto [line, column] = place(use.column);
            use.column = column;
            m_uses.push_back({line, use});
        }
    }

    void angleDeducts()
    {
        for (int line = kFirstAngleDeduct; line <= kLastAngleDeduct; ++line) {
            const Value& v = m_values[line];
            if (!v.given)
                continue;
            const bool form
                = v.text.size() >= 3 && IsFormulaLetter(v.text[0]) && IsFormulaLetter(v.text[1]) && v.text[2] == u'=';
            const qsizetype equals = form ? 2 : v.text.indexOf(u'=');
            if (!form)
                add(line, v.firstColumn, FindingSeverity::Error,
                    QStringLiteral("a bend deduct is two dimension letters, = and its formula, as AB=90*(PI/180)"));
            else {
                m_uses.push_back({line, {FormulaUpper(v.text[0]), v.firstColumn}});
                m_uses.push_back({line, {FormulaUpper(v.text[1]), v.firstColumn + 1}});
            }
            if (equals < 0)
                continue;
            if (equals + 1 == v.text.size()) {
                add(line, v.firstColumn + static_cast<int>(equals), FindingSeverity::Error,
                    QStringLiteral("= has no formula after it; write the bend deduct, as AB=90*(PI/180)"));
                continue;
            }
            used(line,
                CheckExpression(v.text.mid(equals + 1), v.firstColumn + static_cast<int>(equals) + 1, line,
                    ExpressionKind::AngleBased, m_findings));
        }
    }

    void plainDeduct()
    {
        const Value& v = m_values[kPlainDeduct];
        if (!v.given)
            return;
        const qsizetype equals = v.text.indexOf(u'=');
        if (equals >= 0) {
            add(kPlainDeduct, v.firstColumn + static_cast<int>(equals), FindingSeverity::Error,
                QStringLiteral("this bend deduct is a formula alone, as .5*J; remove \"%1\"")
                    .arg(v.text.left(equals + 1)));
            if (equals + 1 == v.text.size())
                return;
        }
        used(kPlainDeduct,
            CheckExpression(v.text.mid(equals + 1), v.firstColumn + static_cast<int>(equals) + 1, kPlainDeduct,
                ExpressionKind::Plain, m_findings));
    }

    void unnamedLetters()
    {
        // One finding per letter and line, at its first use there.
        std::array<LetterSet, kLastChecked + 1> told{};
        for (const Use& u : m_uses) {
            const LetterSet bit = LetterBit(u.use.letter);
            if ((m_named & bit) || (told[u.line] & bit))
                continue;
            told[u.line] |= bit;
            add(u.line, u.use.column, FindingSeverity::Warning,
                QStringLiteral("%1 is not named by this bend type; add it to the dimension letters (line 2) or "
                               "give it a leg formula")
                    .arg(u.use.letter));
        }
    }

    std::array<Value, kLastChecked + 1> m_values{};
    QList<FormulaFinding> m_findings;
    QVarLengthArray<Use, 64> m_uses;
    LetterSet m_named = 0;
};

} // namespace

QList<FormulaFinding> CheckBendTypeFormulas(const QList<FormulaLineValue>& values)
{
    QVarLengthArray<FormulaLineView, 64> views;
    for (const FormulaLineValue& v : values)
        views.push_back({v.line, v.text, v.storedWidth});
    return CheckBendTypeFormulas(views.data(), views.size());
}

QList<FormulaFinding> CheckBendTypeFormulas(const FormulaLineView* values, qsizetype count)
{
    return BendTypeCheck(values, count).run();
}

bool HasError(const QList<FormulaFinding>& findings)
{
    return std::any_of(
        findings.begin(), findings.end(), [](const FormulaFinding& f) { return f.severity == FindingSeverity::Error; });
}

QString SeverityName(FindingSeverity severity)
{
    return severity == FindingSeverity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}
