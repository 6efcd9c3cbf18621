#include "editor/cellformat.h"

#include "editor/editingsheet.h"
#include "util/codepage.h"
#include "util/numeric.h"
#include "util/text.h"

namespace {

const QString kRadians = QStringLiteral("*(PI/180)");
// The same factor without its brackets: a number followed by it is in radian form as well.
const QString kBareRadians = QStringLiteral("*PI/180");

QString blankCell()
{
    return QString(EditingSheet::kPartWidth, u' ');
}

bool isNulOrBlank(QChar c)
{
    return c == u'\0' || c == u' ';
}

// NULs and blanks off both ends, however they mix: one strip of each (TrimAll) can leave a NUL behind a
// blank, and the tidy-up must give the same text when it meets its own result.
QString stripEnds(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isNulOrBlank(text[from]))
        ++from;
    while (to > from && isNulOrBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

bool isNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

// What follows a number marks it as already in radian form: the factor, or the start of one that a cut
// at the end of the field left behind.
bool followedByFactor(QStringView after)
{
    for (const QString& factor : {kRadians, kBareRadians}) {
        if (after.startsWith(factor) || (!after.isEmpty() && QStringView(factor).startsWith(after)))
            return true;
    }
    return false;
}

// "AB=90" style entries: two dimension letters, "=" and an angle or a formula. A number is a whole run of
// digits and decimal points, so that 1800 or 90.5 is never taken for 180 or 90; it is converted once.
QString toRadianForm(const QString& t)
{
    // One number alone is an angle, whatever its length: the suite reads bend deducts in radians.
    if (NumericValue(t.mid(3)))
        return t + kRadians;
    if (t.size() <= 6)
        return t;
    // In a formula only 90 and 180 are taken for angles; a factor such as the 2 of 2*ARCTAN(K/H) is not.
    QString out = t.left(3);
    qsizetype i = 3;
    while (i < t.size()) {
        if (!isNumberChar(t[i])) {
            out += t[i++];
            continue;
        }
        qsizetype end = i;
        while (end < t.size() && isNumberChar(t[end]))
            ++end;
        const QStringView number = QStringView(t).mid(i, end - i);
        out += number;
        const bool angle = number == u"90" || number == u"180";
        // The 180 of PI/180 belongs to the factor.
        const bool inFactor = QStringView(t).left(i).endsWith(u"PI/");
        if (angle && !inFactor && !followedByFactor(QStringView(t).mid(end)))
            out += kRadians;
        i = end;
    }
    return out;
}

bool isBendDeductLine(int line)
{
    const std::optional<SheetLineField> f = SheetFieldForLine(line);
    return f && f->field == BendField::BendDeducts;
}

EntryNotice valueTooLong(int line, const TidiedEntry& tidied)
{
    const int width = StoredValueWidth(line);
    const QString prompt = TrimAll(SheetPrompt(line));
    QString what = prompt.isEmpty() ? QStringLiteral("Line %1").arg(line) : prompt;
    what += QStringLiteral(" keeps at most %1 characters").arg(width);
    const std::optional<SheetLineField> f = SheetFieldForLine(line);
    if (f && f->field == BendField::LengthFormula)
        what += QStringLiteral(" over lines %1 and %2").arg(line).arg(line + 1);
    return {EntryNotice::Cue::Beep,
        what + QStringLiteral(", so the end of this value was dropped.") + kCrLf + kCrLf + QStringLiteral("Kept: ")
            + tidied.text + kCrLf + QStringLiteral("Dropped: ") + tidied.dropped + kCrLf + kCrLf
            + QStringLiteral("If the dropped part is needed, write the value shorter."),
        QStringLiteral("Value Too Long")};
}

} // namespace

int StoredValueWidth(int line)
{
    const std::optional<SheetLineField> f = SheetFieldForLine(line);
    if (!f || f->field == BendField::BendDirections)
        return EditingSheet::kPartWidth;
    if (f->field == BendField::LengthFormula) {
        const std::optional<SheetLineField> rest = SheetFieldForLine(line + 1);
        return f->storedWidth + (rest ? rest->storedWidth : 0);
    }
    return f->storedWidth;
}

TidiedEntry TidyEntry(int line, const QString& entry)
{
    const bool deduct = isBendDeductLine(line);
    const auto convert
        = [deduct](const QString& s) { return deduct && s.size() >= 3 && s[2] == u'=' ? toRadianForm(s) : s; };
    const int width = StoredValueWidth(line);
    QString s = convert(stripEnds(UpperCase1252(entry)));
    TidiedEntry tidied;
    // What a cut keeps is tidied in its turn: "AB=45   +J" cut after its blanks is an angle alone. A second
    // pass at most can change it (the factor it appends fits, or is cut at the field's end and left).
    for (int pass = 0; pass < 3; ++pass) {
        tidied.text = stripEnds(s.left(width));
        tidied.dropped = s.mid(width) + tidied.dropped;
        s = convert(tidied.text);
        if (s == tidied.text)
            break;
    }
    if (tidied.text.isEmpty())
        tidied.text = blankCell();
    return tidied;
}

QString FormatCellText(int line, const QString& entry)
{
    return TidyEntry(line, entry).text;
}

LineEntry EnterOnLine(int line, const QString& entry)
{
    const TidiedEntry tidied = TidyEntry(line, entry);
    LineEntry out;
    out.cell = tidied.text;
    if (!IsBlank(tidied.dropped))
        out.notices << valueTooLong(line, tidied);

    const std::optional<SheetLineField> f = SheetFieldForLine(line);
    if (!f)
        return out;
    const QString t = TrimAll(out.cell);
    switch (f->field) {
    case BendField::LengthFormula:
        // Nothing is refused: the rest goes on the next line when the sheet takes the grid.
        if (t.size() > f->storedWidth) {
            out.notices << EntryNotice{EntryNotice::Cue::Beep,
                QStringLiteral("Length formula more than 20 characters.") + kCrLf + kCrLf
                    + QStringLiteral("Putting remainder of formula on line 4. "),
                QStringLiteral("Length Formula: ") + t};
        }
        break;
    case BendField::BendDirections:
        if (const qint16 direction = ValInt(t); direction > 4 || direction < 0) {
            out.notices << EntryNotice{EntryNotice::Cue::Alert,
                QStringLiteral("Valid bend directions: clockwise=1, counterclockwise=2, bend up=3, benddown=4.") + kCrLf
                    + kCrLf + QStringLiteral("You tried to enter ") + t,
                QStringLiteral("Bend Direction Invalid")};
            out.cell = QString();
        }
        break;
    case BendField::BendDeducts:
        // The last bend deduct is not angle based: it has no letters and "=" before its formula.
        if (f->element == LayoutOf(BendField::BendDeducts).count && t.indexOf(u'=') == 2 && t.size() > 3) {
            out.notices << EntryNotice{EntryNotice::Cue::Alert, QStringLiteral("Equal sign not valid here: ") + t,
                QStringLiteral("Non-angle based bend deduct")};
            out.cell = t.mid(3);
        }
        break;
    default:
        break;
    }
    return out;
}
