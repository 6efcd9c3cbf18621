#include "formulasyntax.h"

#include <array>

namespace {

bool IsLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QChar Upper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - u'a' + u'A') : c;
}

bool IsOperator(FormulaTokenKind kind)
{
    return kind == FormulaTokenKind::Plus || kind == FormulaTokenKind::Minus || kind == FormulaTokenKind::Star
        || kind == FormulaTokenKind::Slash;
}

bool StartsOperand(FormulaTokenKind kind)
{
    switch (kind) {
    case FormulaTokenKind::Number:
    case FormulaTokenKind::Letter:
    case FormulaTokenKind::Pi:
    case FormulaTokenKind::Function:
    case FormulaTokenKind::Word:
    case FormulaTokenKind::Open:
        return true;
    default:
        return false;
    }
}

constexpr std::array<const char16_t*, 5> kKnownFunctions = {u"ARCTAN", u"SIN", u"COS", u"TAN", u"SQRT"};

int EditDistance(QStringView a, QStringView b)
{
    QList<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            const int substitution = diagonal + (Upper(a[i - 1]) == b[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A run of letters spelled as the product it probably means: PIR as PI*R, AB as A*B.
QString AsProduct(QStringView word)
{
    QString out;
    for (int i = 0; i < word.size(); ++i) {
        if (!out.isEmpty())
            out += u'*';
        if (i + 1 < word.size() && Upper(word[i]) == u'P' && Upper(word[i + 1]) == u'I') {
            out += QStringLiteral("PI");
            ++i;
        } else {
            out += Upper(word[i]);
        }
    }
    return out;
}

// Recursive descent over the tokens that can be parsed: no blanks, no characters outside the language,
// no closing bracket that closes nothing. A bracket left open ends its expression at the text's end;
// the bracket pass reports it. The first syntax error ends the parse, so that one mistake gives one
// finding and not a cascade.
class Parser {
public:
    Parser(QStringView text, QList<FormulaToken> tokens, int firstColumn, int line, ExpressionKind kind,
        QList<FormulaFinding>& findings, ExpressionFacts& facts, bool quiet)
        : m_text(text)
        , m_tokens(std::move(tokens))
        , m_offset(firstColumn - 1)
        , m_line(line)
        , m_kind(kind)
        , m_findings(findings)
        , m_facts(facts)
        , m_quiet(quiet)
    {
    }

    void run()
    {
        if (m_tokens.isEmpty())
            return;
        const Sum top = sum(0);
        if (m_failed)
            return;
        if (m_pos < m_tokens.size())
            missingOperator();
        else if (m_kind == ExpressionKind::AngleBased && top.terms == 1)
            warnBareNumber(top.bare);
    }

private:
    struct Term {
        bool bareNumber = false;
        int tokenIndex = -1;
    };
    struct Sum {
        int terms = 0;
        Term bare; // the sum's one term, when it has a single one
    };

    bool atEnd() const { return m_pos >= m_tokens.size(); }
    const FormulaToken& token(int index) const { return m_tokens[index]; }
    QStringView spelling(const FormulaToken& t) const { return m_text.mid(t.column - 1, t.length); }
    int column(const FormulaToken& t) const { return t.column + m_offset; }

    void error(int col, const QString& message)
    {
        if (!m_quiet)
            m_findings.append({m_line, col, FindingSeverity::Error, message});
        m_failed = true;
    }

    void warnBareNumber(const Term& term)
    {
        if (!term.bareNumber || m_argumentDepth > 0)
            return;
        const FormulaToken& t = token(term.tokenIndex);
        const QStringView number = spelling(t);
        bool zero = true;
        for (QChar c : number)
            zero = zero && (c == u'0' || c == u'.');
        if (zero)
            return;
        m_findings.append({m_line, column(t), FindingSeverity::Warning,
            QStringLiteral("%1 is read as radians; write %1*(PI/180)").arg(number)});
    }

    Sum sum(int depth)
    {
        Sum result;
        QList<Term> terms;
        terms.append(product(depth));
        while (!m_failed && !atEnd()
            && (token(m_pos).kind == FormulaTokenKind::Plus || token(m_pos).kind == FormulaTokenKind::Minus)) {
            ++m_pos;
            terms.append(product(depth));
        }
        if (m_failed)
            return result;
        result.terms = static_cast<int>(terms.size());
        if (terms.size() == 1)
            result.bare = terms.first();
        else if (m_kind == ExpressionKind::AngleBased)
            for (const Term& term : terms)
                warnBareNumber(term);
        return result;
    }

    Term product(int depth)
    {
        Term first = unary(depth);
        bool more = false;
        while (!m_failed && !atEnd()
            && (token(m_pos).kind == FormulaTokenKind::Star || token(m_pos).kind == FormulaTokenKind::Slash)) {
            ++m_pos;
            unary(depth);
            more = true;
        }
        if (more)
            first.bareNumber = false;
        return first;
    }

    Term unary(int depth)
    {
        if (!atEnd() && token(m_pos).kind == FormulaTokenKind::Minus) {
            ++m_pos;
            return unary(depth);
        }
        return primary(depth);
    }

    Term primary(int depth)
    {
        Term term;
        if (atEnd()) {
            missingOperandAtEnd();
            return term;
        }
        const int index = m_pos;
        const FormulaToken& t = token(index);
        switch (t.kind) {
        case FormulaTokenKind::Number:
            ++m_pos;
            term.bareNumber = true;
            term.tokenIndex = index;
            break;
        case FormulaTokenKind::Letter:
            ++m_pos;
            m_facts.uses.append({Upper(m_text[t.column - 1]), column(t)});
            break;
        case FormulaTokenKind::Pi:
            ++m_pos;
            break;
        case FormulaTokenKind::Word: {
            const QStringView word = spelling(t);
            error(column(t),
                QStringLiteral("%1 is not a name of the formula language; write %2 for a product of letters")
                    .arg(word, AsProduct(word)));
            return term;
        }
        case FormulaTokenKind::Function: {
            const QStringView name = spelling(t);
            if (!IsKnownFormulaFunction(name)) {
                QString hint;
                for (const char16_t* known : kKnownFunctions) {
                    const QStringView k(known);
                    if (EditDistance(name, k) <= 2) {
                        hint = QStringLiteral("; did you mean %1?").arg(k);
                        break;
                    }
                }
                m_findings.append({m_line, column(t), FindingSeverity::Warning,
                    QStringLiteral("%1 is not a function the suite knows (ARCTAN, SIN, COS, TAN, SQRT)%2")
                        .arg(name, hint)});
            }
            ++m_pos; // the name; the tokenizer made it one only before "("
            ++m_argumentDepth;
            bracketed(depth);
            --m_argumentDepth;
            break;
        }
        case FormulaTokenKind::Open: {
            const Sum inner = bracketed(depth);
            if (inner.terms == 1)
                term = inner.bare;
            break;
        }
        default:
            missingOperandBefore(index);
            return term;
        }
        if (!m_failed && !atEnd() && StartsOperand(token(m_pos).kind))
            missingOperator();
        return term;
    }

    // From the opening bracket at m_pos to its closing one, which may be missing at the text's end.
    Sum bracketed(int depth)
    {
        ++m_pos;
        if (!atEnd() && token(m_pos).kind == FormulaTokenKind::Close) {
            error(
                column(token(m_pos)), QStringLiteral("empty brackets; write a formula between ( and ) or remove them"));
            return {};
        }
        if (atEnd())
            return {}; // "(" at the end: the bracket pass reports it
        const Sum inner = sum(depth + 1);
        if (!m_failed && !atEnd() && token(m_pos).kind == FormulaTokenKind::Close)
            ++m_pos;
        return inner;
    }

    void missingOperandAtEnd()
    {
        if (m_pos == 0)
            return;
        const FormulaToken& previous = token(m_pos - 1);
        if (previous.kind == FormulaTokenKind::Open || previous.kind == FormulaTokenKind::Function)
            return; // an open bracket at the end; the bracket pass reports it
        error(column(previous),
            QStringLiteral("%1 has nothing after it; write a letter, number or bracket after it, or remove it")
                .arg(spelling(previous)));
    }

    void missingOperandBefore(int index)
    {
        const FormulaToken& t = token(index);
        if (index > 0 && IsOperator(token(index - 1).kind)) {
            error(column(t),
                QStringLiteral("%1 follows %2 with nothing between them; write a letter, number or bracket "
                               "between them, or remove one")
                    .arg(spelling(t), spelling(token(index - 1))));
        } else if (IsOperator(t.kind)) {
            error(column(t),
                QStringLiteral("%1 has nothing before it; write a letter, number or bracket before it, or "
                               "remove it")
                    .arg(spelling(t)));
        } else {
            error(column(t),
                QStringLiteral("%1 stands where a letter, number or bracket belongs; remove it").arg(spelling(t)));
        }
    }

    void missingOperator()
    {
        const FormulaToken& before = token(m_pos - 1);
        const FormulaToken& after = token(m_pos);
        if (after.kind == FormulaTokenKind::Equals) {
            error(column(after),
                QStringLiteral("= stands only after the letters of the formula's left side; "
                               "remove it"));
            return;
        }
        error(column(after),
            QStringLiteral("no operator between %1 and %2; write %1*%2 for a product")
                .arg(spelling(before), spelling(after)));
    }

    QStringView m_text;
    QList<FormulaToken> m_tokens;
    int m_pos = 0;
    int m_offset;
    int m_line;
    ExpressionKind m_kind;
    QList<FormulaFinding>& m_findings;
    ExpressionFacts& m_facts;
    int m_argumentDepth = 0;
    bool m_quiet;
    bool m_failed = false;
};

} // namespace

bool IsKnownFormulaFunction(QStringView name)
{
    for (const char16_t* known : kKnownFunctions)
        if (name.compare(QStringView(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<FormulaToken> TokenizeFormula(QStringView text)
{
    QList<FormulaToken> tokens;
    const int size = static_cast<int>(text.size());
    int i = 0;
    while (i < size) {
        const QChar c = text[i];
        const int start = i;
        FormulaTokenKind kind = FormulaTokenKind::Other;
        if (IsDigit(c) || c == u'.') {
            while (i < size && (IsDigit(text[i]) || text[i] == u'.'))
                ++i;
            tokens.append({FormulaTokenKind::Number, start + 1, i - start});
            continue;
        }
        if (IsLetter(c)) {
            while (i < size && IsLetter(text[i]))
                ++i;
            const int length = i - start;
            if (length == 1)
                kind = FormulaTokenKind::Letter;
            else if (length == 2 && Upper(c) == u'P' && Upper(text[start + 1]) == u'I')
                kind = FormulaTokenKind::Pi;
            else if (i < size && text[i] == u'(')
                kind = FormulaTokenKind::Function;
            else
                kind = FormulaTokenKind::Word;
            tokens.append({kind, start + 1, length});
            continue;
        }
        if (c == u' ') {
            while (i < size && text[i] == u' ')
                ++i;
            tokens.append({FormulaTokenKind::Blank, start + 1, i - start});
            continue;
        }
        switch (c.unicode()) {
        case u'+':
            kind = FormulaTokenKind::Plus;
            break;
        case u'-':
            kind = FormulaTokenKind::Minus;
            break;
        case u'*':
            kind = FormulaTokenKind::Star;
            break;
        case u'/':
            kind = FormulaTokenKind::Slash;
            break;
        case u'(':
            kind = FormulaTokenKind::Open;
            break;
        case u')':
            kind = FormulaTokenKind::Close;
            break;
        case u'=':
            kind = FormulaTokenKind::Equals;
            break;
        default:
            break;
        }
        // A character outside the language is one token of its own, a surrogate pair included.
        i += (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) ? 2 : 1;
        tokens.append({kind, start + 1, i - start});
    }
    return tokens;
}

ExpressionFacts CheckExpression(
    QStringView text, int firstColumn, int line, ExpressionKind kind, QList<FormulaFinding>& findings)
{
    ExpressionFacts facts;
    const int offset = firstColumn - 1;
    const QList<FormulaToken> all = TokenizeFormula(text);
    QList<FormulaToken> parsed;
    parsed.reserve(all.size());
    QList<int> open; // indexes into `parsed`
    bool foreign = false;
    for (const FormulaToken& t : all) {
        const QStringView spelled = text.mid(t.column - 1, t.length);
        switch (t.kind) {
        case FormulaTokenKind::Blank:
            findings.append({line, t.column + offset, FindingSeverity::Warning,
                QStringLiteral("a blank inside the formula; remove it")});
            break;
        case FormulaTokenKind::Other: {
            const QChar c = spelled.front();
            const QString shown = c.unicode() < 32 ? QStringLiteral("character %1").arg(c.unicode())
                                                   : QStringLiteral("\"%1\"").arg(spelled);
            QString instead;
            if (c == u',')
                instead = QStringLiteral("; write a decimal point, as 22.5");
            else if (c == u'[' || c == u'{')
                instead = QStringLiteral("; write (");
            else if (c == u']' || c == u'}')
                instead = QStringLiteral("; write )");
            else if (c == u'x' || c == u'X')
                instead = QStringLiteral("; write * for a product");
            else
                instead = QStringLiteral("; remove it");
            findings.append({line, t.column + offset, FindingSeverity::Error,
                QStringLiteral("%1 is not part of the formula language%2").arg(shown, instead)});
            foreign = true;
            break;
        }
        case FormulaTokenKind::Number:
            if (spelled.count(u'.') > 1) {
                findings.append({line, t.column + offset, FindingSeverity::Error,
                    QStringLiteral("%1 has more than one decimal point; write one number, as 22.5").arg(spelled)});
            } else if (spelled == u".") {
                findings.append({line, t.column + offset, FindingSeverity::Error,
                    QStringLiteral("a decimal point without digits; write a number, as .5")});
            }
            parsed.append(t);
            break;
        case FormulaTokenKind::Open:
        case FormulaTokenKind::Function:
            if (t.kind == FormulaTokenKind::Open)
                open.append(static_cast<int>(parsed.size()));
            parsed.append(t);
            break;
        case FormulaTokenKind::Close:
            if (open.isEmpty()) {
                findings.append({line, t.column + offset, FindingSeverity::Error,
                    QStringLiteral("this ) closes no bracket; remove it or write ( where the bracket begins")});
            } else {
                open.removeLast();
                parsed.append(t);
            }
            break;
        default:
            parsed.append(t);
            break;
        }
    }
    for (int index : open) {
        findings.append({line, parsed[index].column + offset, FindingSeverity::Error,
            QStringLiteral("this ( is not closed; write ) where the bracket ends")});
    }
    // With a character taken out, what is left around it would only give findings that say the same.
    Parser parser(text, std::move(parsed), firstColumn, line, kind, findings, facts, foreign);
    parser.run();
    return facts;
}
