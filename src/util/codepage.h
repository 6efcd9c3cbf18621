#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Windows-1252, the code page of the suite's files: one character per byte both ways. The five bytes the
// code page leaves undefined map to the C1 controls of the same value, so that every byte survives a read
// and a write. A character the code page cannot hold (a surrogate pair counting as one) is written as "?".
// Our own table rather than QStringDecoder: Qt builds without ICU know no Windows code pages.
QString DecodeWindows1252(QByteArrayView bytes);
QByteArray EncodeWindows1252(const QString& text);

namespace Codepage1252 {

constexpr std::array<unsigned char, 256> MakeUpperCaseTable()
{
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b)
        table[b] = static_cast<unsigned char>(b - 0x20);
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7) // the division sign
            table[b] = static_cast<unsigned char>(b - 0x20);
    }
    table[0x9A] = 0x8A; // s caron
    table[0x9C] = 0x8C; // oe
    table[0x9E] = 0x8E; // z caron
    table[0xFF] = 0x9F; // y diaeresis
    return table;
}

} // namespace Codepage1252

// The upper case of each byte: the simple, one-to-one upper case of its character where that lies in the
// code page, else the byte itself. A field keeps its width through it: sharp s and micro stay as they are.
// Every upper-casing of the program goes through this one table, so that codes that compare equal here
// compare equal everywhere.
inline constexpr std::array<unsigned char, 256> kUpperCase1252 = Codepage1252::MakeUpperCaseTable();

inline unsigned char UpperCase1252(unsigned char byte)
{
    return kUpperCase1252[byte];
}

// The same table over text: each character the code page holds is upper-cased through its byte; any
// other character stays as it is.
QString UpperCase1252(const QString& text);
