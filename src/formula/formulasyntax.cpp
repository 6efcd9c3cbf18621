/*
 * Splits one formula into tokens, reports what is wrong with it and collects the dimension letters
 * it uses. CheckExpression first asks a cache kept per thread; on a miss it tokenizes the text,
 * reports blanks, foreign characters, malformed numbers and unmatched brackets, and passes the
 * remaining tokens to a recursive descent parser. The parser adds to the same findings and facts.
 * Only an expression that added no finding is stored, so a cache hit means there is nothing to
 * report. Token columns are relative to the text, and the caller's first column comes in when a
 * finding or a letter use is written.
 */
#include "formulasyntax.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

// Equals is left out on purpose of the parser's messages: it joins no two operands inside an
// expression.
bool IsOperator(FormulaTokenKind kind)
{
    return kind == FormulaTokenKind::Plus || kind == FormulaTokenKind::Minus || kind == FormulaTokenKind::Star
        || kind == FormulaTokenKind::Slash;
}

// Tells whether a token directly after a finished operand means a forgotten operator, as in 2A or
// A(B). Minus is not listed, because after an operand it is a subtraction.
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

// Must be in capitals, since EditDistance folds only its first argument. The order counts too: the
// first name close enough becomes the hint. The warning for an unknown function spells the same
// names out in its text and has to change along with this table.
constexpr std::array<const char16_t*, 5> kKnownFunctions = {u"ARCTAN", u"SIN", u"COS", u"TAN", u"SQRT"};

// Number of letters to insert, remove or replace to turn a into b, ignoring the case of a. One row
// of the usual table is enough: before row i is written, row[j] still holds the value for i - 1
// letters of a. SIM against SIN gives 1.
int EditDistance(QStringView a, QStringView b)
{
    QList<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        // The value up and to the left, saved because row[j] is overwritten before the next column
        // needs it.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            const int substitution = diagonal + (FormulaUpper(a[i - 1]) == b[j - 1] ? 0 : 1);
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
        if (i + 1 < word.size() && FormulaUpper(word[i]) == u'P' && FormulaUpper(word[i + 1]) == u'I') {
            out += QStringLiteral("PI");
            ++i;
        } else {
            out += FormulaUpper(word[i]);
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
    // Keeps the text, the tokens, the findings and the facts by reference or pointer, so they must
    // outlive the parser. With `quiet` set, syntax errors are not reported but still end the
    // parse; warnings are reported either way.
    Parser(QStringView text, const FormulaToken* tokens, int count, int firstColumn, int line, ExpressionKind kind,
        QList<FormulaFinding>& findings, ExpressionFacts& facts, bool quiet)
        : m_text(text)
        , m_tokens(tokens)
        , m_count(count)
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
        if (m_count == 0)
            return;
        const Sum top = sum();
        if (m_failed)
            return;
        // Once a sum has ended without an error, a token left over is one that no rule could take,
        // such as the = in A=B. Otherwise a lone number as the whole formula gets its warning
        // here, since sum() warns only when there is a second term.
        if (m_pos < m_count)
            missingOperator();
        else if (m_kind == ExpressionKind::AngleBased && top.terms == 1)
            warnBareNumber(top.bare);
    }

private:
    // What the radians warning needs to know of an operand. tokenIndex is valid only while
    // bareNumber is true.
    struct Term {
        bool bareNumber = false;
        int tokenIndex = -1;
    };
    struct Sum {
        int terms = 0;
        Term bare; // the sum's one term, when it has a single one
    };

    bool atEnd() const { return m_pos >= m_count; }
    const FormulaToken& token(int index) const { return m_tokens[index]; }
    QStringView spelling(const FormulaToken& t) const { return m_text.mid(t.column - 1, t.length); }
    int column(const FormulaToken& t) const { return t.column + m_offset; }

    // Every caller must return soon after this call, and the loops test m_failed before they look
    // at another token. That is what limits the parse to one syntax error.
    void error(int col, const QString& message)
    {
        if (!m_quiet)
            m_findings.append({m_line, col, FindingSeverity::Error, message});
        m_failed = true;
    }

    // Warns when the term is a number standing alone as an angle. Inside a function's brackets
    // nothing is warned about, at any depth.
    void warnBareNumber(const Term& term)
    {
        if (!term.bareNumber || m_argumentDepth > 0)
            return;
        const FormulaToken& t = token(term.tokenIndex);
        const QStringView number = spelling(t);
        bool zero = true;
        // Zero is the same angle in degrees and radians, so 0 and 0.00 pass without a warning.
        for (QChar c : number)
            zero = zero && (c == u'0' || c == u'.');
        if (zero)
            return;
        m_findings.append({m_line, column(t), FindingSeverity::Warning,
            QStringLiteral("%1 is read as radians; write %1*(PI/180)").arg(number)});
    }

    // Parses terms joined by + and -. In an angle formula each bare number is warned about once:
    // in 30+A+40 the 30 when the second term arrives, the 40 when it is read itself. A sum with a
    // single term hands that term up instead, so that the level above can decide.
    Sum sum()
    {
        Sum result;
        result.bare = product();
        result.terms = 1;
        while (!m_failed && !atEnd()
            && (token(m_pos).kind == FormulaTokenKind::Plus || token(m_pos).kind == FormulaTokenKind::Minus)) {
            ++m_pos;
            const Term next = product();
            if (m_failed)
                break;
            // A term added or subtracted is an angle; the first one is known to be one once a second comes.
            if (m_kind == ExpressionKind::AngleBased) {
                if (result.terms == 1)
                    warnBareNumber(result.bare);
                warnBareNumber(next);
            }
            ++result.terms;
        }
        return result;
    }

    // Parses factors joined by * and /. Any such operator clears bareNumber, because a number with
    // a factor may be a conversion: 90*(PI/180) gives no warning, while 90 alone does.
    Term product()
    {
        Term first = unary();
        bool more = false;
        while (!m_failed && !atEnd()
            && (token(m_pos).kind == FormulaTokenKind::Star || token(m_pos).kind == FormulaTokenKind::Slash)) {
            ++m_pos;
            unary();
            more = true;
        }
        if (more)
            first.bareNumber = false;
        return first;
    }

    // Takes any number of leading minus signs, so A*-B and --A are accepted. A leading plus is
    // not, and ends up in primary() as a missing operand. The sign does not stop a number from
    // being bare: -30 is warned about as 30, at the column of the 30.
    Term unary()
    {
        if (!atEnd() && token(m_pos).kind == FormulaTokenKind::Minus) {
            ++m_pos;
            return unary();
        }
        return primary();
    }

    // Parses one operand and then looks at the token behind it. Every operand passes through here,
    // so a forgotten operator is found at any bracket depth.
    Term primary()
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
            // Recorded as a capital and with the caller's column, in reading order. Letters read
            // before a syntax error stay in the facts.
            m_facts.uses.append({FormulaUpper(m_text[t.column - 1]), column(t)});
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
            // An unknown name is only a warning, so the parse goes on and the argument is still
            // checked and its letters collected.
            if (!IsKnownFormulaFunction(name)) {
                QString hint;
                for (const char16_t* known : kKnownFunctions) {
                    const QStringView k(known);
                    // The first name within two edits wins, not the nearest. ATAN is 2 edits from
                    // ARCTAN and 1 from TAN, and the hint is ARCTAN because it comes first in the
                    // table.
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
            // Raised for the whole argument, nested brackets included, and lowered again even
            // after an error, since bracketed() returns normally in that case too.
            ++m_argumentDepth;
            bracketed();
            --m_argumentDepth;
            break;
        }
        case FormulaTokenKind::Open: {
            const Sum inner = bracketed();
            // Brackets around a single number do not hide it: (30) is still bare for the level
            // above. With two or more terms the inner sum has already given its warnings, so the
            // empty term prevents a second one.
            if (inner.terms == 1)
                term = inner.bare;
            break;
        }
        default:
            missingOperandBefore(index);
            return term;
        }
        // Only tokens that can begin an operand are caught here. An operator or a closing bracket
        // belongs to the callers, and = is left for run() to report.
        if (!m_failed && !atEnd() && StartsOperand(token(m_pos).kind))
            missingOperator();
        return term;
    }

    // From the opening bracket at m_pos to its closing one, which may be missing at the text's end.
    Sum bracketed()
    {
        // Expects m_pos on the opening bracket and steps over it. For a function the caller has
        // already stepped over the name.
        ++m_pos;
        if (!atEnd() && token(m_pos).kind == FormulaTokenKind::Close) {
            error(
                column(token(m_pos)), QStringLiteral("empty brackets; write a formula between ( and ) or remove them"));
            return {};
        }
        if (atEnd())
            return {}; // "(" at the end: the bracket pass reports it
        const Sum inner = sum();
        // If the sum stopped at something else, such as the = in (A=B), the position stays there
        // and run() reports that token.
        if (!m_failed && !atEnd() && token(m_pos).kind == FormulaTokenKind::Close)
            ++m_pos;
        return inner;
    }

    // There is no token at the end to point at, so the finding goes to the one before it: A+ is
    // reported at the column of the +.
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

    // Needs a token on both sides of the gap, with m_pos on the second one. For 2A the finding is
    // at the A and proposes 2*A.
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
    const FormulaToken* m_tokens;
    int m_count;
    int m_pos = 0;
    // Added to a token's column to get the column in the line's value. With a first column of 4, a
    // token at column 1 is reported at 4.
    int m_offset;
    int m_line;
    ExpressionKind m_kind;
    QList<FormulaFinding>& m_findings;
    ExpressionFacts& m_facts;
    int m_argumentDepth = 0;
    bool m_quiet;
    bool m_failed = false;
};

// Appends tokens that cover the text without gaps, blanks and foreign characters included. Each
// turn of the loop moves on by at least one character, so it ends for any input. A template, so
// that it can fill a QList as well as an array on the stack.
template <typename Tokens> void Tokenize(QStringView text, Tokens& tokens)
{
    const int size = static_cast<int>(text.size());
    int i = 0;
    while (i < size) {
        const QChar c = text[i];
        const int start = i;
        FormulaTokenKind kind = FormulaTokenKind::Other;
        // Takes digits and points greedily, so 1.2.3 is one Number token. CheckExpression judges
        // its points afterwards.
        if (IsFormulaDigit(c) || c == u'.') {
            while (i < size && (IsFormulaDigit(text[i]) || text[i] == u'.'))
                ++i;
            tokens.push_back(FormulaToken{FormulaTokenKind::Number, start + 1, i - start});
            continue;
        }
        if (IsFormulaLetter(c)) {
            while (i < size && IsFormulaLetter(text[i]))
                ++i;
            const int length = i - start;
            // The order of these tests matters: one letter or PI before a bracket stays a letter
            // or the constant, so R(A) is a missing operator and not a call. The bracket must
            // follow directly; SIN (A) makes SIN a Word.
            if (length == 1)
                kind = FormulaTokenKind::Letter;
            else if (length == 2 && FormulaUpper(c) == u'P' && FormulaUpper(text[start + 1]) == u'I')
                kind = FormulaTokenKind::Pi;
            else if (i < size && text[i] == u'(')
                kind = FormulaTokenKind::Function;
            else
                kind = FormulaTokenKind::Word;
            tokens.push_back(FormulaToken{kind, start + 1, length});
            continue;
        }
        // Only the space counts as a blank. A tab falls through to Other and is an error rather
        // than a warning.
        if (c == u' ') {
            while (i < size && text[i] == u' ')
                ++i;
            tokens.push_back(FormulaToken{FormulaTokenKind::Blank, start + 1, i - start});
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
        tokens.push_back(FormulaToken{kind, start + 1, i - start});
    }
}

// The facts of expressions that gave no finding, by their text: a library repeats the same formulas in
// bend type after bend type (AB=90*(PI/180), O=B+D+F+2*K), and a whole library is checked at once.
// One cache per thread, a fixed table where a newer expression takes the place of an older one.
class ExpressionCache {
public:
    // Limits that let a slot hold its data in place, without allocating. Both are needed: 20
    // letters joined by 19 operators are 39 characters long, yet have too many uses to store.
    static constexpr int kMaxLength = 40;
    static constexpr int kMaxUses = 16;

    // The table is created on a thread's first call and freed when the thread ends. No thread sees
    // another's table, so no lock is needed.
    static ExpressionCache& forThisThread()
    {
        thread_local std::unique_ptr<ExpressionCache> cache = std::make_unique<ExpressionCache>();
        return *cache;
    }

    // The uses of a cached expression, columns counted from 1 for the text's first character.
    bool find(QStringView text, ExpressionKind kind, ExpressionFacts& facts, int offset) const
    {
        const Slot& slot = m_slots[indexOf(hashOf(text, kind))];
        if (!slot.matches(text, kind))
            return false;
        for (int i = 0; i < slot.useCount; ++i)
            facts.uses.append({slot.uses[i].letter, slot.uses[i].column + offset});
        return true;
    }

    // To be called only for an expression without findings, because a hit has no way to repeat
    // them. Columns are stored without the caller's offset: a letter reported at 6 with offset 3
    // is kept as 3, and find() adds the offset of its own caller.
    void store(QStringView text, ExpressionKind kind, const ExpressionFacts& facts, int offset)
    {
        if (text.size() > kMaxLength || facts.uses.size() > kMaxUses)
            return;
        const std::uint32_t hash = hashOf(text, kind);
        Slot& slot = m_slots[indexOf(hash)];
        slot.used = true;
        slot.kind = kind;
        slot.length = static_cast<int>(text.size());
        // Characters of a longer, older text may remain behind the new one. They do no harm, since
        // matches() compares the length first.
        std::copy(text.begin(), text.end(), slot.text);
        slot.useCount = static_cast<int>(facts.uses.size());
        for (int i = 0; i < slot.useCount; ++i)
            slot.uses[i] = {facts.uses[i].letter, facts.uses[i].column - offset};
    }

private:
    struct Slot {
        bool used = false;
        ExpressionKind kind = ExpressionKind::Plain;
        int length = 0;
        QChar text[kMaxLength];
        int useCount = 0;
        LetterUse uses[kMaxUses];

        bool matches(QStringView other, ExpressionKind otherKind) const
        {
            // Compares the whole text, so two expressions sharing a slot are never confused.
            // `used` is needed because an untouched slot would otherwise match an empty plain
            // text.
            return used && kind == otherKind && length == other.size() && std::equal(other.begin(), other.end(), text);
        }
    };

    // The kind is part of the key: 30 is clean as a plain expression but gives a warning as an
    // angle.
    static std::uint32_t hashOf(QStringView text, ExpressionKind kind)
    {
        std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(kind);
        for (QChar c : text)
            h = (h ^ c.unicode()) * 16777619u;
        return h;
    }
    // Mixes the upper half of the hash into the lower one before the remainder picks a slot. A
    // collision costs only a new parse.
    static std::size_t indexOf(std::uint32_t hash) { return (hash ^ (hash >> 16)) % kSlots; }

    static constexpr std::size_t kSlots = 509;
    std::array<Slot, kSlots> m_slots{};
};

} // namespace

// Ignores case, so sin is known as well as SIN.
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
    Tokenize(text, tokens);
    return tokens;
}

// Findings are appended in the order of the passes: single tokens, then open brackets, then
// syntax. They are therefore not sorted by column.
ExpressionFacts CheckExpression(
    QStringView text, int firstColumn, int line, ExpressionKind kind, QList<FormulaFinding>& findings)
{
    ExpressionFacts facts;
    const int offset = firstColumn - 1;
    ExpressionCache& cache = ExpressionCache::forThisThread();
    if (text.size() <= ExpressionCache::kMaxLength && cache.find(text, kind, facts, offset))
        return facts;
    // The list may already hold findings of other expressions, so only growth from here on counts
    // against this one.
    const qsizetype findingsBefore = findings.size();
    QVarLengthArray<FormulaToken, 48> all;
    Tokenize(text, all);
    QVarLengthArray<FormulaToken, 48> parsed;
    // Works as a stack: a closing bracket takes off the latest opening one, and what is left at
    // the end was never closed.
    QVarLengthArray<int, 16> open; // indexes into `parsed`
    bool foreign = false;
    // Decides for each token whether the parser sees it. Blanks, foreign characters and closing
    // brackets without a partner are left out; everything else is passed on in order.
    for (const FormulaToken& t : all) {
        const QStringView spelled = text.mid(t.column - 1, t.length);
        switch (t.kind) {
        case FormulaTokenKind::Blank:
            findings.append({line, t.column + offset, FindingSeverity::Warning,
                QStringLiteral("a blank inside the formula; remove it")});
            break;
        case FormulaTokenKind::Other: {
            const QChar c = spelled.front();
            // Control characters cannot be shown, so their decimal code is: a tab reads as
            // character 9.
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
            // A malformed number is still passed on below, so that the parser finds an operand
            // there and does not report a missing one as well.
            if (spelled.count(u'.') > 1) {
                findings.append({line, t.column + offset, FindingSeverity::Error,
                    QStringLiteral("%1 has more than one decimal point; write one number, as 22.5").arg(spelled)});
            } else if (spelled == u".") {
                findings.append({line, t.column + offset, FindingSeverity::Error,
                    QStringLiteral("a decimal point without digits; write a number, as .5")});
            }
            parsed.push_back(t);
            break;
        case FormulaTokenKind::Open:
        case FormulaTokenKind::Function:
            // The index is taken before the token is added, so it is the place the bracket is
            // about to get. A function name is not pushed, as its own bracket follows as a
            // separate token.
            if (t.kind == FormulaTokenKind::Open)
                open.push_back(static_cast<int>(parsed.size()));
            parsed.push_back(t);
            break;
        case FormulaTokenKind::Close:
            if (open.isEmpty()) {
                findings.append({line, t.column + offset, FindingSeverity::Error,
                    QStringLiteral("this ) closes no bracket; remove it or write ( where the bracket begins")});
            } else {
                open.pop_back();
                parsed.push_back(t);
            }
            break;
        default:
            parsed.push_back(t);
            break;
        }
    }
    for (int index : open) {
        findings.append({line, parsed[index].column + offset, FindingSeverity::Error,
            QStringLiteral("this ( is not closed; write ) where the bracket ends")});
    }
    // With a character taken out, what is left around it would only give findings that say the same.
    Parser parser(
        text, parsed.data(), static_cast<int>(parsed.size()), firstColumn, line, kind, findings, facts, foreign);
    parser.run();
    // Even a warning keeps an expression out of the cache, so it is checked anew each time and its
    // findings carry the right line and columns.
    if (findings.size() == findingsBefore)
        cache.store(text, kind, facts, offset);
    return facts;
}
