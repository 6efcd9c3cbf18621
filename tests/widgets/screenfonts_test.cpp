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

    for (const QString family : {QStringLiteral("Courier"), QStringLiteral("courier")}) {
        QFont courier(family);
        courier.setPointSizeF(9.75);
        const QFontInfo shown(courier);
        EXPECT_TRUE(shown.fixedPitch()) << shown.family().toStdString();
    }
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family(), QFontInfo(QApplication::font()).family());
}

} // namespace
