#include "util/numeric.h"

#include <cfenv>
#include <cmath>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Scans sign, mantissa and exponent from `chars`; returns the length of the longest number read.
qsizetype scanNumber(const QString& chars, bool requireWhole)
{
    qsizetype i = 0;
    const qsizetype n = chars.size();
    if (i < n && (chars[i] == u'+' || chars[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(chars[i])) {
        ++i;
        ++digits;
    }
    if (i < n && chars[i] == u'.') {
        ++i;
        while (i < n && isDigit(chars[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    qsizetype end = i;
    if (i < n && (chars[i] == u'E' || chars[i] == u'e')) {
        qsizetype j = i + 1;
        if (j < n && (chars[j] == u'+' || chars[j] == u'-'))
            ++j;
        qsizetype expDigits = 0;
        while (j < n && isDigit(chars[j])) {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            end = j;
        else if (requireWhole)
            return 0;
    }
    return end;
}

} // namespace

std::optional<double> NumericValue(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    const QString core = text.mid(b, e - b);
    if (core.isEmpty() || scanNumber(core, true) != core.size())
        return std::nullopt;
    bool ok = false;
    const double value = core.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double RoundHalfEven(double value)
{
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return r;
}

qint16 ValInt(const QString& text)
{
    const std::optional<double> value = NumericValue(text);
    if (!value || *value < -32000.0 || *value > 32000.0)
        return 0;
    return static_cast<qint16>(RoundHalfEven(*value));
}

double ValPrefix(const QString& text)
{
    QString packed;
    packed.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            packed += c;
    }
    const qsizetype len = scanNumber(packed, false);
    if (len == 0)
        return 0;
    bool ok = false;
    const double value = packed.left(len).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}
