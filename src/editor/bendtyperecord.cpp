#include "editor/bendtyperecord.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kCodePage = "windows-1252";

// Bytes 0x80 to 0x9F of Windows-1252; the rest is Latin-1. The five bytes the code page leaves undefined
// map to the C1 control of the same value, as ICU maps them, so that every byte survives a round trip.
// Used only where the platform's converters lack the code page.
constexpr char16_t kHighControls[32] = {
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

QChar tableToUnicode(uchar byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighControls[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

// -1 when the code page cannot hold the character.
int tableFromUnicode(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c)
            return 0x80 + i;
    }
    return -1;
}

const BendFieldLayout* elementLayout(BendField field, int n)
{
    const BendFieldLayout& layout = LayoutOf(field);
    if (n < 1 || n > layout.count)
        return nullptr;
    return &layout;
}

int elementOffset(const BendFieldLayout& layout, int n)
{
    return layout.offset + (n - 1) * layout.width;
}

} // namespace

QString DecodeWindows1252(QByteArrayView bytes)
{
    QStringDecoder decoder(kCodePage);
    if (decoder.isValid()) {
        QString text = decoder.decode(bytes);
        if (!decoder.hasError() && text.size() == bytes.size())
            return text;
    }
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = tableToUnicode(static_cast<uchar>(bytes[i]));
    return text;
}

QByteArray EncodeWindows1252(const QString& text)
{
    QStringEncoder encoder(kCodePage);
    if (encoder.isValid()) {
        QByteArray bytes = encoder.encode(text);
        if (!encoder.hasError() && bytes.size() == text.size())
            return bytes;
    }
    // One character at a time, so that each character the code page lacks (a surrogate pair included)
    // becomes exactly one "?" and the others keep their places.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype len = 1;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            len = 2;
        }
        int byte = -1;
        if (encoder.isValid()) {
            QStringEncoder one(kCodePage);
            const QByteArray b = one.encode(QStringView(text).mid(i, len));
            if (!one.hasError() && b.size() == 1)
                byte = static_cast<uchar>(b[0]);
        } else {
            byte = tableFromUnicode(c);
        }
        bytes += byte < 0 ? '?' : static_cast<char>(byte);
        i += len;
    }
    return bytes;
}

BendTypeRecord BendTypeRecord::fromBytes(const char* data)
{
    BendTypeRecord record;
    std::memcpy(record.m_bytes.data(), data, kSize);
    return record;
}

bool BendTypeRecord::isAllZero() const
{
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](char c) { return c == 0; });
}

QByteArray BendTypeRecord::raw(BendField field, int n) const
{
    const BendFieldLayout* layout = elementLayout(field, n);
    if (!layout)
        return QByteArray();
    return QByteArray(m_bytes.data() + elementOffset(*layout, n), layout->width);
}

void BendTypeRecord::setRaw(BendField field, int n, const QByteArray& bytes)
{
    const BendFieldLayout* layout = elementLayout(field, n);
    if (!layout)
        return;
    const qsizetype len = std::min<qsizetype>(bytes.size(), layout->width);
    std::memcpy(m_bytes.data() + elementOffset(*layout, n), bytes.constData(), static_cast<std::size_t>(len));
}

QString BendTypeRecord::text(BendField field, int n) const
{
    const BendFieldLayout* layout = elementLayout(field, n);
    if (!layout || layout->isInteger)
        return QString();
    return DecodeWindows1252(QByteArrayView(m_bytes.data() + elementOffset(*layout, n), layout->width));
}

void BendTypeRecord::setText(BendField field, int n, const QString& value)
{
    const BendFieldLayout* layout = elementLayout(field, n);
    if (!layout || layout->isInteger)
        return;
    QByteArray bytes = EncodeWindows1252(value).left(layout->width);
    bytes.append(layout->width - bytes.size(), ' ');
    setRaw(field, n, bytes);
}

qint16 BendTypeRecord::bendDirection(int n) const
{
    const BendFieldLayout* layout = elementLayout(BendField::BendDirections, n);
    if (!layout)
        return 0;
    const int at = elementOffset(*layout, n);
    const auto lo = static_cast<quint16>(static_cast<uchar>(m_bytes[at]));
    const auto hi = static_cast<quint16>(static_cast<uchar>(m_bytes[at + 1]));
    return static_cast<qint16>(static_cast<quint16>(lo | (hi << 8)));
}

void BendTypeRecord::setBendDirection(int n, qint16 value)
{
    const BendFieldLayout* layout = elementLayout(BendField::BendDirections, n);
    if (!layout)
        return;
    const int at = elementOffset(*layout, n);
    const auto u = static_cast<quint16>(value);
    m_bytes[at] = static_cast<char>(u & 0xFF);
    m_bytes[at + 1] = static_cast<char>(u >> 8);
}
