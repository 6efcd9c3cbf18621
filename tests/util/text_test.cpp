#include "util/codepage.h"
#include "util/text.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

const QChar N(u'\0');

QString s(std::initializer_list<QString> parts)
{
    QString r;
    for (const QString& p : parts)
        r += p;
    return r;
}

struct TextCase {
    QString input;
    QString expected;
};

TEST(TrimAll, StripsNulsThenBlanksAtBothEnds)
{
    const std::vector<TextCase> cases = {
        {QString(3, N), QString()},
        {s({QStringLiteral("AB  "), QString(2, N)}), QStringLiteral("AB")},
        {s({QStringLiteral("AB"), QString(N), QStringLiteral("  ")}), s({QStringLiteral("AB"), QString(N)})},
        {s({QString(N), QStringLiteral("  H51 "), QString(2, N)}), QStringLiteral("H51")},
        {s({QStringLiteral(" "), QString(N), QStringLiteral("X")}), s({QString(N), QStringLiteral("X")})},
        {QStringLiteral("\tX\t"), QStringLiteral("\tX\t")},
        {QString(), QString()},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(TrimAll(c.input), c.expected) << c.input.toStdString();
    EXPECT_EQ(TrimAll(QVariant()), QString());
    EXPECT_EQ(TrimAll(QVariant(QStringLiteral(" 7 "))), QStringLiteral("7"));
}

TEST(StripNuls, LeadingAndTrailingOnlyBeforeBlanks)
{
    EXPECT_EQ(StripLeadingNuls(s({QString(2, N), QStringLiteral("  A")})), QStringLiteral("A"));
    EXPECT_EQ(StripLeadingNuls(s({QStringLiteral(" "), QString(N), QStringLiteral("A")})),
        s({QString(N), QStringLiteral("A")}));
    EXPECT_EQ(StripTrailingNuls(s({QStringLiteral("A  "), QString(2, N)})), QStringLiteral("A"));
    EXPECT_EQ(StripTrailingNuls(s({QStringLiteral("A"), QString(N), QStringLiteral(" ")})),
        s({QStringLiteral("A"), QString(N)}));
}

TEST(IsBlank, Table)
{
    const std::vector<std::pair<QString, bool>> cases = {
        {QString(), true},
        {QString(3, N), true},
        {QStringLiteral("    "), true},
        {s({QString(N), QStringLiteral(" "), QString(N)}), true},
        {s({QString(N), QStringLiteral("  "), QString(N)}), true},
        {s({QStringLiteral(" "), QString(N), QStringLiteral(" "), QString(N), QStringLiteral(" ")}), false},
        {QStringLiteral("0"), false},
        {QStringLiteral("\t"), false},
    };
    for (const auto& [text, blank] : cases)
        EXPECT_EQ(IsBlank(text), blank) << text.size();
}

TEST(SameText, IgnoresCaseNulsAndBlanks)
{
    EXPECT_TRUE(SameText(s({QStringLiteral("h51"), QString(N)}), QStringLiteral("H51")));
    EXPECT_TRUE(SameText(QStringLiteral(" a1 "), QStringLiteral("A1")));
    EXPECT_FALSE(SameText(QStringLiteral("A1"), QStringLiteral("A 1")));
    EXPECT_TRUE(SameText(QString(3, N), QString()));
}

TEST(SameText, UpperCasesOneToOneInTheCodePage)
{
    EXPECT_TRUE(SameText(QString::fromUtf16(u"\u00E9t\u00FF"), QString::fromUtf16(u"\u00C9T\u0178")));
    EXPECT_TRUE(SameText(QString::fromUtf16(u"\u0161\u0153\u017E"), QString::fromUtf16(u"\u0160\u0152\u017D")));
    EXPECT_FALSE(SameText(QString::fromUtf16(u"\u00DF"), QStringLiteral("SS")));
    EXPECT_FALSE(SameText(QString::fromUtf16(u"\u00B5"), QString::fromUtf16(u"\u039C")));
}

// Every byte of the upper half: the bytes that change, and all others unchanged.
TEST(UpperCase1252, EveryHighByteMapsOneToOne)
{
    QMap<int, int> changed = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (int b = 0xE0; b <= 0xFE; ++b) {
        if (b != 0xF7)
            changed[b] = b - 0x20;
    }
    for (int b = 0x80; b <= 0xFF; ++b) {
        const int expected = changed.value(b, b);
        EXPECT_EQ(UpperCase1252(static_cast<unsigned char>(b)), expected) << std::hex << b;

        // The text form agrees with the byte table, character for character.
        const QString one = DecodeWindows1252(QByteArray(1, static_cast<char>(b)));
        const QString upper = UpperCase1252(one);
        ASSERT_EQ(upper.size(), 1) << std::hex << b;
        EXPECT_EQ(EncodeWindows1252(upper), QByteArray(1, static_cast<char>(expected))) << std::hex << b;

        // And with the simple Unicode upper case wherever that lies in the code page.
        const QChar simple = one[0].toUpper();
        const QByteArray back = EncodeWindows1252(QString(simple));
        if (back != "?") {
            EXPECT_EQ(back, QByteArray(1, static_cast<char>(expected))) << std::hex << b;
        }
    }
}

TEST(UpperCase1252, LowHalfChangesOnlyTheLetters)
{
    for (int b = 0; b < 0x80; ++b) {
        const int expected = (b >= 'a' && b <= 'z') ? b - 0x20 : b;
        EXPECT_EQ(UpperCase1252(static_cast<unsigned char>(b)), expected) << b;
    }
    // Sharp s and micro keep the field's width; characters outside the code page stay as they are.
    EXPECT_EQ(UpperCase1252(QString::fromUtf16(u"\u00DF\u00B5ab\u03BC")), QString::fromUtf16(u"\u00DF\u00B5AB\u03BC"));
}

TEST(LeftText, CountsCharacters)
{
    EXPECT_EQ(LeftText(QStringLiteral("ABCDE"), 3), QStringLiteral("ABC"));
    EXPECT_EQ(LeftText(QStringLiteral("AB"), 5), QStringLiteral("AB"));
    EXPECT_EQ(LeftText(QStringLiteral("AB"), 0), QString());
}

TEST(ReplaceAll, RestartRule)
{
    struct Case {
        const char16_t* text;
        const char16_t* find;
        const char16_t* replacement;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"1900", u"90", u"9q", u"19q0"},
        {u"aaa", u"a", u"ab", u"ababab"},
        {u"a     b  c", u"  ", u" ", u"a b c"},
        {u"aabb", u"ab", u"", u""},
        {u"C:\\X\\LIB.DAT", u".DAT", u"", u"C:\\X\\LIB"},
        {u"x.dat", u".DAT", u"", u"x.dat"},
        {u"abc", u"", u"z", u"abc"},
        {u"abc", u"b", u"b", u"abc"},
        {u"C:\\windows\\media\\a.wav", u"\\windows\\", u"\\winnt\\", u"C:\\winnt\\media\\a.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceAll(QString::fromUtf16(c.text), QString::fromUtf16(c.find), QString::fromUtf16(c.replacement)),
            QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(FileNamePart, Table)
{
    const std::vector<TextCase> cases = {
        {QStringLiteral("C:\\A\\B.DAT"), QStringLiteral("B.DAT")},
        {QStringLiteral("A:B.DAT"), QStringLiteral("B.DAT")},
        {QStringLiteral("C:\\A\\"), QStringLiteral("C:\\A\\")},
        {QStringLiteral("BENDARIO.DAT"), QStringLiteral("BENDARIO.DAT")},
        {QStringLiteral("A:"), QStringLiteral("A:")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(FileNamePart(c.input), c.expected) << c.input.toStdString();
}

} // namespace
