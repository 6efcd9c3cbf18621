#include "util/codepage.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHighHalf[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

} // namespace

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? kHighHalf[b - 0x80] : char16_t(b);
    }
    return text;
}

QByteArray EncodeWindows1252(const QString& text)
{
    // One byte per unit at most: written in place, since the setup sheet alone is 80,000 characters.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const QChar* in = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i].unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *out++ = static_cast<char>(u);
            continue;
        }
        const auto* hit = std::find(std::begin(kHighHalf), std::end(kHighHalf), u);
        if (hit != std::end(kHighHalf)) {
            *out++ = static_cast<char>(0x80 + (hit - std::begin(kHighHalf)));
            continue;
        }
        if (in[i].isHighSurrogate() && i + 1 < size && in[i + 1].isLowSurrogate())
            ++i;
        *out++ = '?';
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString UpperCase1252(const QString& text)
{
    QString upper = text;
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const char16_t u = upper[i].unicode();
        int byte = -1;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = u;
        } else {
            const auto* hit = std::find(std::begin(kHighHalf), std::end(kHighHalf), u);
            if (hit != std::end(kHighHalf))
                byte = 0x80 + int(hit - std::begin(kHighHalf));
        }
        if (byte < 0)
            continue;
        const unsigned char to = kUpperCase1252[byte];
        if (to != byte)
            upper[i] = (to >= 0x80 && to < 0xA0) ? QChar(kHighHalf[to - 0x80]) : QChar(char16_t(to));
    }
    return upper;
}
