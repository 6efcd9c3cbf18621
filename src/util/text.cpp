#include "util/text.h"
#include "util/codepage.h"

namespace {

constexpr QChar kNul(u'\0');
constexpr QChar kBlank(u' ');

qsizetype skipLeading(const QString& t, QChar c, qsizetype from)
{
    while (from < t.size() && t[from] == c)
        ++from;
    return from;
}

qsizetype skipTrailing(const QString& t, QChar c, qsizetype end, qsizetype floor)
{
    while (end > floor && t[end - 1] == c)
        --end;
    return end;
}

} // namespace

QString StripLeadingNuls(const QString& text)
{
    qsizetype i = skipLeading(text, kNul, 0);
    i = skipLeading(text, kBlank, i);
    return text.mid(i);
}

QString StripTrailingNuls(const QString& text)
{
    qsizetype end = skipTrailing(text, kNul, text.size(), 0);
    end = skipTrailing(text, kBlank, end, 0);
    return text.left(end);
}

QString TrimAll(const QString& text)
{
    return StripTrailingNuls(StripLeadingNuls(text));
}

QString TrimAll(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return TrimAll(value.toString());
}

bool IsBlank(const QString& text)
{
    const QString t = StripTrailingNuls(StripLeadingNuls(text));
    bool nulsOnly = true;
    for (QChar c : t) {
        if (c != kNul) {
            nulsOnly = false;
            break;
        }
    }
    if (nulsOnly)
        return true;
    for (QChar c : t) {
        if (c != kBlank)
            return false;
    }
    return true;
}

QString LeftText(const QString& text, qsizetype n)
{
    return text.left(n < 0 ? 0 : n);
}

bool SameText(const QString& a, const QString& b)
{
    return UpperCase1252(TrimAll(a)) == UpperCase1252(TrimAll(b));
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement)
{
    if (find.isEmpty() || replacement == find)
        return text;
    const bool skipInserted = replacement.contains(find);
    // Rewriting without skipping can in principle go on growing; bound the work so it always ends.
    const qsizetype limit = qMax<qsizetype>(1 << 20, text.size() * 4);
    QString work = text;
    qsizetype start = 0;
    for (;;) {
        const qsizetype pos = work.indexOf(find, start, Qt::CaseSensitive);
        if (pos < 0)
            break;
        work.replace(pos, find.size(), replacement);
        if (work.size() > limit)
            break;
        if (skipInserted)
            start = pos + replacement.size();
    }
    return work;
}

QString FileNamePart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'\\');
    const qsizetype colon = path.lastIndexOf(u':');
    const qsizetype last = qMax(slash, colon);
    if (last < 0 || last == path.size() - 1)
        return path;
    return path.mid(last + 1);
}

QString NulsAsBlanks(const QString& text)
{
    QString shown = text;
    shown.replace(kNul, kBlank);
    return shown;
}
