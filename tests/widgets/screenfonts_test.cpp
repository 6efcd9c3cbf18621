#include "widgets/screenfonts.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

// The window's help text and grid line up in columns: whatever face stands in for Courier must have
// one width for every character, and the labels' stand-in is the desktop's own face.
TEST(ScreenFonts, TheSuitesFontNamesFindFacesOfTheirKind)
{
    InstallScreenFonts();

    for (const QString& family : {QStringLiteral("Courier"), QStringLiteral("courier")}) {
        QFont courier(family);
        courier.setPointSizeF(9.75);
        const QFontInfo shown(courier);
        EXPECT_TRUE(shown.fixedPitch()) << shown.family().toStdString();
    }
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family(), QFontInfo(QApplication::font()).family());
}

TEST(ScreenFonts, AWindowNamesTheFaceItShows)
{
    const QString courier = ScreenFontFamily(QStringLiteral("courier"));
    EXPECT_TRUE(QFontInfo(QFont(courier)).fixedPitch()) << courier.toStdString();
    EXPECT_EQ(QFontInfo(QFont(courier)).family(), courier);
    EXPECT_EQ(ScreenFontFamily(QStringLiteral("MS Sans Serif")), QFontInfo(QApplication::font()).family());
    // A face this desktop has by the very name, or one it has no stand-in for, is left as named.
    const QString installed = QFontInfo(QApplication::font()).family();
    EXPECT_EQ(ScreenFontFamily(installed), installed);
    EXPECT_EQ(ScreenFontFamily(QStringLiteral("No Such Face")), QStringLiteral("No Such Face"));
}

} // namespace
