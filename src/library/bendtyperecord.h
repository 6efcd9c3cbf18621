#pragma once

#include "util/codepage.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

// The fields of a bend type record, in their order on disk.
enum class BendField {
    TypeName,
    HeavyLight,
    DimLetters,
    LengthFormula,
    BendDeducts,
    RightTriangles,
    LegFormulas,
    TagDimPlacements,
    EraseRects,
    Hooks,
    BendDirections,
    LengthFormula2,
    Spare,
};

// Where a field lies in the 831-byte image: `count` elements of `width` bytes from `offset`.
// BendDirections holds 16-bit integers, least significant byte first; every other field is text.
struct BendFieldLayout {
    BendField field;
    const char* name;
    int offset;
    int width;
    int count;
    bool isInteger;
};

inline constexpr std::array<BendFieldLayout, 13> kBendFieldLayouts = {{
    {BendField::TypeName, "TypeName", 0, 3, 1, false},
    {BendField::HeavyLight, "HeavyLight", 3, 1, 1, false},
    {BendField::DimLetters, "DimLetters", 4, 12, 1, false},
    {BendField::LengthFormula, "LengthFormula", 16, 20, 1, false},
    {BendField::BendDeducts, "BendDeducts", 36, 30, 10, false},
    {BendField::RightTriangles, "RightTriangles", 336, 3, 5, false},
    {BendField::LegFormulas, "LegFormulas", 351, 20, 5, false},
    {BendField::TagDimPlacements, "TagDimPlacements", 451, 6, 15, false},
    {BendField::EraseRects, "EraseRects", 541, 9, 10, false},
    {BendField::Hooks, "Hooks", 631, 4, 2, false},
    {BendField::BendDirections, "BendDirections", 639, 2, 9, true},
    {BendField::LengthFormula2, "LengthFormula2", 657, 20, 1, false},
    {BendField::Spare, "Spare", 677, 154, 1, false},
}};

constexpr const BendFieldLayout& LayoutOf(BendField field)
{
    return kBendFieldLayouts[static_cast<std::size_t>(field)];
}

// Two bend type codes name the same bend type exactly when their keys are equal: NULs and blanks
// stripped from both ends as TrimAll strips them, then upper-cased byte by byte. A key holds the
// length (0 to 3) above the bytes, so that it works on the raw bytes of a record without decoding.
using TypeNameKey = std::uint32_t;
// The key of the first `size` bytes, at most 3 (a record's code).
TypeNameKey TypeNameKeyOfBytes(const char* code, int size);
// The key of a code given as text; none when no record can carry it (longer than a record's code
// once trimmed, or holding a character Windows-1252 lacks).
std::optional<TypeNameKey> TypeNameKeyOfText(const QString& code);
// Blank as the editor judges a code: once stripped, nothing but NULs or nothing but blanks.
bool IsBlankTypeNameKey(TypeNameKey key);

// Tells which codes have one key, on their raw bytes, at a table look-up a byte for most: a code has the key
// only if the key's first byte, upper-cased, stands where a code of its length can begin once trimmed. Only a
// code that passes is trimmed and keyed. For a search through every record of a large library.
class TypeNameKeyMatcher {
public:
    explicit TypeNameKeyMatcher(TypeNameKey key);
    // The 3 bytes of a record's code.
    bool matches(const char* code) const
    {
        const auto* b = reinterpret_cast<const unsigned char*>(code);
        if (((m_starts[b[0]] & 1) | (m_starts[b[1]] & 2) | (m_starts[b[2]] & 4)) == 0)
            return false;
        return TypeNameKeyOfBytes(code, 3) == m_key;
    }

private:
    TypeNameKey m_key;
    // Bit i of a byte: the key can begin at byte i of a code that holds this byte there.
    std::array<unsigned char, 256> m_starts{};
};

// One bend type as its disk image. Texts are one byte per character in Windows-1252; a field the program
// does not write (Spare above all) is carried byte for byte. A new record is all zero bytes.
class BendTypeRecord {
public:
    static constexpr int kSize = 831;
    using Bytes = std::array<char, kSize>;

    BendTypeRecord()
        : m_bytes{}
    {
    }
    static BendTypeRecord fromBytes(const char* data);

    const Bytes& bytes() const { return m_bytes; }
    Bytes& bytes() { return m_bytes; }
    bool isAllZero() const;

    // Element n (1-based) of a text field as it stands, full width, NULs and blanks included; empty
    // text for an element the field does not have.
    QString text(BendField field, int n = 1) const;
    // Encodes the value (a character Windows-1252 cannot hold becomes "?"), cuts it to the element's
    // width and pads it with blanks.
    void setText(BendField field, int n, const QString& value);
    QByteArray raw(BendField field, int n = 1) const;
    // Copies at most the element's width; the rest of the element keeps its bytes.
    void setRaw(BendField field, int n, const QByteArray& bytes);

    QString typeName() const { return text(BendField::TypeName); }
    TypeNameKey typeNameKey() const { return TypeNameKeyOfBytes(m_bytes.data(), 3); }
    void setTypeName(const QString& code) { setText(BendField::TypeName, 1, code); }
    QString heavyLight() const { return text(BendField::HeavyLight); }
    void setHeavyLight(const QString& v) { setText(BendField::HeavyLight, 1, v); }
    QString dimLetters() const { return text(BendField::DimLetters); }
    void setDimLetters(const QString& v) { setText(BendField::DimLetters, 1, v); }
    QString lengthFormula() const { return text(BendField::LengthFormula); }
    void setLengthFormula(const QString& v) { setText(BendField::LengthFormula, 1, v); }
    QString lengthFormula2() const { return text(BendField::LengthFormula2); }
    void setLengthFormula2(const QString& v) { setText(BendField::LengthFormula2, 1, v); }
    QString bendDeduct(int n) const { return text(BendField::BendDeducts, n); }
    void setBendDeduct(int n, const QString& v) { setText(BendField::BendDeducts, n, v); }
    QString rightTriangle(int n) const { return text(BendField::RightTriangles, n); }
    void setRightTriangle(int n, const QString& v) { setText(BendField::RightTriangles, n, v); }
    QString legFormula(int n) const { return text(BendField::LegFormulas, n); }
    void setLegFormula(int n, const QString& v) { setText(BendField::LegFormulas, n, v); }
    QString tagDimPlacement(int n) const { return text(BendField::TagDimPlacements, n); }
    void setTagDimPlacement(int n, const QString& v) { setText(BendField::TagDimPlacements, n, v); }
    QString eraseRect(int n) const { return text(BendField::EraseRects, n); }
    void setEraseRect(int n, const QString& v) { setText(BendField::EraseRects, n, v); }
    QString hook(int n) const { return text(BendField::Hooks, n); }
    void setHook(int n, const QString& v) { setText(BendField::Hooks, n, v); }

    // Element n (1 to 9); 0 for an element the field does not have.
    qint16 bendDirection(int n) const;
    void setBendDirection(int n, qint16 value);

    QByteArray spare() const { return raw(BendField::Spare); }
    void setSpare(const QByteArray& bytes) { setRaw(BendField::Spare, 1, bytes); }

    friend bool operator==(const BendTypeRecord&, const BendTypeRecord&) = default;

private:
    Bytes m_bytes;
};

static_assert(sizeof(BendTypeRecord) == BendTypeRecord::kSize, "a library is read and written as one block");
static_assert(std::is_trivially_copyable_v<BendTypeRecord>, "a library moves its records as bytes");
