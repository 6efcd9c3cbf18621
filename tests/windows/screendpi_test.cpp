/*
 * Checks that a 144 DPI screen gives ten twips a pixel and that two windows built on it take their
 * size and their controls' places from that scale. The expected figures are plain pixels, so an
 * error in the conversion cannot cancel itself out. Both tests first assert the screen's DPI,
 * because on another scale the figures mean nothing.
 */
#include "windows/frmprinterdialogbox.h"
#include "windows/winseek.h"

#include "fakes.h"
#include "tempdrives.h"
#include "widgets/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in QRect's own
// namespace, the global one, and not in the anonymous namespace below.
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
void PrintTo(const QSize& s, std::ostream* os)
{
    *os << "QSize(" << s.width() << ", " << s.height() << ")";
}

// Runs on an offscreen screen of 144 DPI (screen144dpi.json): 10 twips a pixel, where 96 DPI has 15.
namespace {

struct Place {
    const char* control;
    QRect pixels;
};

void expectPlaces(const QWidget& window, std::initializer_list<Place> places)
{
    for (const Place& p : places) {
        SCOPED_TRACE(p.control);
        const QWidget* control = window.findChild<QWidget*>(QString::fromLatin1(p.control));
        // A fatal assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), p.pixels);
    }
}

TEST(ScreenAt144Dpi, TenTwipsAPixel)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 144) << "the test screen did not load";
    EXPECT_DOUBLE_EQ(Screen::twipsPerPixelX(), 10);
    EXPECT_DOUBLE_EQ(Screen::twipsPerPixelY(), 10);
}

TEST(ScreenAt144Dpi, EveryWindowIsLaidOutOnTheScreensScale)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 144);
    TempDrives drives;
    TestProgram t;

    // The search window: 8115 by 4020 twips less its frame and caption of 6 and 25 pixels.
    winseek search(t.dialogs);
    // 8115 twips are 811.5 pixels, taken as 812, less 6 is 806; 4020 are 402, less 25 is 377.
    EXPECT_EQ(search.size(), QSize(806, 377));
    expectPlaces(search,
        {{"txtSearchSpec", QRect(12, 36, 372, 32)}, {"filList", QRect(396, 12, 395, 282)},
            {"cmdExit", QRect(672, 312, 122, 41)}});

    RecordingSoundPlayer sound;
    frmPrinterdialogbox dialog(t.program.settings, sound);
    EXPECT_EQ(dialog.size(), QSize(891, 653));
    expectPlaces(dialog, {{"txtCopies", QRect(84, 180, 38, 29)}, {"lstPrinters", QRect(528, 180, 340, 438)}});
}

} // namespace
