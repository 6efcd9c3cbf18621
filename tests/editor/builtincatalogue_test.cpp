#include "editor/builtincatalogue.h"

#include <gtest/gtest.h>

namespace {

TEST(IsBuiltInBendType, Table)
{
    struct Case {
        const char16_t* code;
        bool builtIn;
    };
    const Case cases[] = {
        // The examples the create command warns about, and those it does not.
        {u"T3", true},
        {u"12", true},
        {u"07", true},
        {u"RL", true},
        {u"3A", true},
        {u"28", false},
        {u"38", false},
        {u"50", false},
        {u"039", false},
        {u"T3X", false},
        {u"1E5", false},
        // Numbers by value: the ends of each range, rounding half to even, other notations.
        {u"1", true},
        {u"27", true},
        {u"32", true},
        {u"37", true},
        {u"41", true},
        {u"48", true},
        {u"71", true},
        {u"72", true},
        {u"0", false},
        {u"31", false},
        {u"40.4", false},
        {u"73", false},
        {u"26.5", true},
        {u"27.5", false},
        {u"0.5", false},
        {u"1.5", true},
        {u"+12", true},
        {u"1E1", true},
        {u"-1", false},
        // Beyond 16 bits nothing wraps into a range.
        {u"65548", false},
        {u"-65524", false},
        {u"1E400", false},
        // 39, 40, 49, 74, 75 and 80 to 83 are listed codes only: matched by text, not value.
        {u"39", true},
        {u"40", true},
        {u"49", true},
        {u"74", true},
        {u"83", true},
        {u"080", false},
        {u"39.0", false},
        {u"84", false},
        // Listed codes: exact text, case counts, NULs and blanks at the ends are stripped.
        {u"T99", true},
        {u"UX", true},
        {u"t3", false},
        {u" T3 ", true},
        {u"DTB", true},
        {u"NLT", true},
        {u"DB", true},
        {u"rl", false},
        {u"T 3", false},
        {u"", false},
        {u"   ", false},
        {u"H51", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBuiltInBendType(QString::fromUtf16(c.code)), c.builtIn) << QString::fromUtf16(c.code).toStdString();

    QString withNuls(QStringLiteral("RR"));
    withNuls.prepend(QChar(u'\0'));
    withNuls.append(QChar(u'\0'));
    EXPECT_TRUE(IsBuiltInBendType(withNuls));
}

TEST(IsBuiltInBendType, EveryListedCodeIsBuiltIn)
{
    for (std::u16string_view code : BuiltInBendTypeCatalogue::codes)
        EXPECT_TRUE(IsBuiltInBendType(QStringView(code).toString()));
    for (std::u16string_view code : BuiltInBendTypeCatalogue::letterCodes)
        EXPECT_TRUE(IsBuiltInBendType(QStringView(code).toString()));
}

} // namespace
