#include "util/numeric.h"

#include <gtest/gtest.h>

namespace {

TEST(ValInt, Table)
{
    const std::vector<std::pair<QString, qint16>> cases = {
        {QStringLiteral("32000"), 32000},
        {QStringLiteral("32001"), 0},
        {QStringLiteral("-32000"), -32000},
        {QStringLiteral("-32001"), 0},
        {QStringLiteral("1E3"), 1000},
        {QStringLiteral("1e3"), 1000},
        {QStringLiteral("12abc"), 0},
        {QStringLiteral(" "), 0},
        {QString(), 0},
        {QStringLiteral("2.5"), 2},
        {QStringLiteral("3.5"), 4},
        {QStringLiteral("4.5"), 4},
        {QStringLiteral("-2.5"), -2},
        {QStringLiteral("3.6"), 4},
        {QStringLiteral("4.4"), 4},
        {QStringLiteral("  +7  "), 7},
        {QStringLiteral(".5"), 0},
        {QStringLiteral("5."), 5},
        {QStringLiteral("1.2.3"), 0},
        {QStringLiteral("1E"), 0},
        {QStringLiteral("E3"), 0},
        {QStringLiteral("1 2"), 0},
        {QStringLiteral("X"), 0},
        {QStringLiteral("40000"), 0},
        {QStringLiteral("32000.4"), 0},
        {QStringLiteral("31999.6"), 32000},
        {QStringLiteral("32000.5"), 0},
        {QStringLiteral("1E400"), 0},
        {QStringLiteral("\t1"), 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ValInt(text), expected) << "'" << text.toStdString() << "'";
}

TEST(ValPrefix, SkipsBlanksAndReadsTheLeadingNumber)
{
    EXPECT_DOUBLE_EQ(ValPrefix(QStringLiteral(" 9.75")), 9.75);
    EXPECT_DOUBLE_EQ(ValPrefix(QStringLiteral("1 2 3")), 123);
    EXPECT_DOUBLE_EQ(ValPrefix(QStringLiteral("12abc")), 12);
    EXPECT_DOUBLE_EQ(ValPrefix(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(ValPrefix(QStringLiteral("-1.5E2x")), -150);
    EXPECT_DOUBLE_EQ(ValPrefix(QStringLiteral("3E")), 3);
}

} // namespace
