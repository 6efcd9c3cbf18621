/*
 * Reads and writes single elements straight in a record's 831-byte image and turns type codes into
 * integer keys that compare without decoding. Each element access takes its bounds check from
 * elementLayout and its position from elementOffset, so an element number out of range gives an
 * empty or zero value, or changes nothing. Keys made from raw bytes and from text both pass
 * through trimmedRange and keyOf, which is what makes them comparable.
 */
#include "library/bendtyperecord.h"

#include <algorithm>
#include <cstring>

namespace {

const BendFieldLayout* elementLayout(BendField field, int n)
{
    const BendFieldLayout& layout = LayoutOf(field);
    if (n < 1 || n > layout.count)
        return nullptr;
    return &layout;
}

// Element numbers start at 1: the third BendDeducts element lies at 36 + 2 * 30 = 96. The caller
// has checked n through elementLayout.
int elementOffset(const BendFieldLayout& layout, int n)
{
    return layout.offset + (n - 1) * layout.width;
}

} // namespace

namespace {

// As TrimAll: a run of NULs then a run of blanks at the start; at the end a run of NULs, then a run of
// blanks. Trimming twice can strip more than once, so a key is made from one trim only.
void trimmedRange(const char* code, int size, int& from, int& end)
{
    // The order of the runs matters: "A", blank, NUL trims to "A", but "A", NUL, blank keeps the
    // NUL and has length 2.
    from = 0;
    while (from < size && code[from] == '\0')
        ++from;
    while (from < size && code[from] == ' ')
        ++from;
    end = size;
    while (end > from && code[end - 1] == '\0')
        --end;
    while (end > from && code[end - 1] == ' ')
        --end;
}

// Takes at most 3 bytes, since a fourth would make the shift negative. The code "a" gives
// 0x01410000: length 1 on top, then 0x41 for "A". The length keeps "A" apart from "A" followed by
// a NUL.
TypeNameKey keyOf(const char* bytes, int length)
{
    TypeNameKey key = static_cast<TypeNameKey>(length) << 24;
    for (int i = 0; i < length; ++i)
        key |= static_cast<TypeNameKey>(UpperCase1252(static_cast<unsigned char>(bytes[i]))) << (16 - 8 * i);
    return key;
}

} // namespace

TypeNameKey TypeNameKeyOfBytes(const char* code, int size)
{
    int from = 0;
    int end = 0;
    trimmedRange(code, std::min(size, 3), from, end);
    return keyOf(code + from, end - from);
}

// A NUL can survive the trim when blanks surround it, so length 0 is not the only blank key; for
// that one the loop never runs and both flags stay true.
bool IsBlankTypeNameKey(TypeNameKey key)
{
    const int length = static_cast<int>(key >> 24);
    bool nuls = true;
    bool blanks = true;
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(key >> (16 - 8 * i));
        nuls = nuls && b == 0;
        blanks = blanks && b == ' ';
    }
    return nuls || blanks;
}

TypeNameKeyMatcher::TypeNameKeyMatcher(TypeNameKey key)
    : m_key(key)
{
    const int length = static_cast<int>(key >> 24);
    const auto first = static_cast<unsigned char>(key >> 16);
    // A key of length n begins at one of the first 4 - n bytes; the empty key anywhere.
    const unsigned char positions = length == 0 ? 7 : static_cast<unsigned char>((1 << (4 - length)) - 1);
    // Both cases of a letter get an entry, because the bytes looked up are raw. For a key of
    // length 2 the entry is 3: it can begin at byte 0 or 1, not at byte 2.
    for (int b = 0; b < 256; ++b) {
        if (length == 0 || UpperCase1252(static_cast<unsigned char>(b)) == first)
            m_starts[static_cast<std::size_t>(b)] = positions;
    }
}

std::optional<TypeNameKey> TypeNameKeyOfText(const QString& code)
{
    // Decoding back and comparing catches a character replaced by "?", which would otherwise yield
    // the key of a different code.
    const QByteArray bytes = EncodeWindows1252(code);
    if (bytes.size() != code.size() || DecodeWindows1252(bytes) != code)
        return std::nullopt;
    int from = 0;
    int end = 0;
    trimmedRange(bytes.constData(), static_cast<int>(bytes.size()), from, end);
    // Length is judged after the trim, so longer text with outer blanks can still have a key; this
    // also keeps keyOf within its 3 bytes.
    if (end - from > 3)
        return std::nullopt;
    return keyOf(bytes.constData() + from, end - from);
}

// The caller must supply at least kSize readable bytes; no length is checked here.
BendTypeRecord BendTypeRecord::fromBytes(const char* data)
{
    BendTypeRecord record;
    std::memcpy(record.m_bytes.data(), data, kSize);
    return record;
}

// A field set to empty text holds blanks, so such a record no longer counts as all zero.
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
    // After the cut the padding count cannot be negative, and the full width overwrites whatever
    // longer text stood there before.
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
    // Going through uchar stops a byte of 0x80 or more from being sign-extended where char is
    // signed, which would spoil the high byte. Bytes FE FF give 0xFFFE, that is -2.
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
