#pragma once

#include <QString>

#include <array>
#include <string_view>

struct BuiltInNumberRange {
    int first;
    int last;
};

// The bend type codes the suite already knows, in three groups tested in this order: numbers by value,
// then two lists of codes by exact text (case counts). 39, 40, 49, 74, 75 and 80 to 83 are listed codes,
// not numbers: 039 is not built-in, 07 is.
namespace BuiltInBendTypeCatalogue {

// clang-format off
inline constexpr std::array<BuiltInNumberRange, 4> numbers = {{{1, 27}, {32, 37}, {41, 48}, {71, 72}}};

inline constexpr auto codes = std::to_array<std::u16string_view>({
    u"1A", u"1B", u"2A", u"2B", u"3A", u"4B", u"5A", u"6A", u"6B", u"6C", u"6D", u"7A", u"7B", u"9A", u"9L", u"12A",
    u"12B", u"12C", u"13A", u"14X", u"15", u"20A", u"26A", u"33A", u"35A", u"39", u"40", u"45A", u"48A", u"49",
    u"72A", u"72B", u"74", u"74A", u"74B", u"75", u"80", u"81", u"82", u"82A", u"83", u"B1", u"B2", u"B3", u"B4",
    u"B5", u"CU", u"CX", u"GU", u"HJ", u"OL", u"S1", u"S2", u"S2A", u"S3", u"S4", u"S4A", u"S5", u"S6", u"S7",
    u"S8", u"S9", u"S9A", u"S9B", u"S9C", u"S10", u"S11", u"S12", u"S19", u"S20", u"SP", u"SR", u"ST", u"T1",
    u"T1A", u"T2", u"T3", u"T3A", u"T3B", u"T3C", u"T3D", u"T3E", u"T3F", u"T3G", u"T4", u"T4A", u"T5", u"T5A",
    u"T6", u"T7", u"T7A", u"T7B", u"T7C", u"T8", u"T9", u"T9A", u"T10", u"T11", u"T12", u"T14", u"T15", u"T17",
    u"T18", u"T19", u"T20", u"T21", u"T22", u"T23", u"T24", u"T26", u"T27", u"T28", u"T29", u"T31", u"T32", u"T33",
    u"T34", u"T35", u"T36", u"T88", u"T99", u"UX",
});
static_assert(codes.size() == 122);

inline constexpr auto letterCodes = std::to_array<std::u16string_view>({
    u"A", u"C", u"D", u"E", u"G", u"U", u"M", u"N", u"RL", u"RR", u"P", u"W", u"DA", u"AA", u"UA", u"DP", u"AP",
    u"UP", u"DTT", u"DT", u"DTH", u"CB", u"DAB", u"DTB", u"NC", u"NCB", u"DPB", u"NLT", u"DB",
});
static_assert(letterCodes.size() == 29);
// clang-format on

} // namespace BuiltInBendTypeCatalogue

// True when the code, with NULs and blanks stripped from both ends, names a built-in bend type: numeric
// text whose value, rounded half to even, lies in a number range, or a listed code character for character.
bool IsBuiltInBendType(const QString& code);
