#include "editor/cellformat.h"

#include "util/codepage.h"
#include "util/numeric.h"
#include "util/text.h"

namespace {

const QString kRadians = QStringLiteral("*(PI/180)");
constexpr int kCellWidth = 40;

QString blankCell()
{
    return QString(kCellWidth, u' ');
}

// "AB=90" style entries: two dimension letters, "=" and an angle or a formula.
QString toRadianForm(const QString& s)
{
    const QString t = TrimAll(s);
    if (t.size() <= 6) {
        if (NumericValue(t.mid(3)))
            return t + kRadians;
        return s;
    }
    if (t.endsWith(kRadians) && t.size() <= 15)
        return s;
    // The lower-case q marks what was inserted, so that the second replacement does not convert the first's
    // "180" again; the entry itself was upper-cased, so any q here is ours.
    QString r = ReplaceAll(t, QStringLiteral("90"), QStringLiteral("9q*(PI/18q)"));
    r = ReplaceAll(r, QStringLiteral("180"), QStringLiteral("18q*(PI/18q)"));
    r = ReplaceAll(r, QStringLiteral("q"), QStringLiteral("0"));
    return r;
}

} // namespace

QString FormatCellText(int row, const QString& entry)
{
    QString s = StripTrailingNuls(LeftText(UpperCase1252(TrimAll(entry)), kCellWidth));
    if (IsBlank(s))
        s = blankCell();
    if (row >= 8 && row <= 17 && s.size() >= 3 && s[2] == u'=') {
        const QString converted = toRadianForm(s);
        if (converted != s)
            s = LeftText(UpperCase1252(TrimAll(converted)), kCellWidth);
    }
    if (IsBlank(s))
        return blankCell();
    return StripTrailingNuls(s);
}
