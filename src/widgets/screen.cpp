#include "widgets/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace {

double dpi(bool x)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double value = screen ? (x ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return value > 0 ? value : 96.0;
}

} // namespace

namespace Screen {

double twipsPerPixelX()
{
    return 1440.0 / dpi(true);
}
double twipsPerPixelY()
{
    return 1440.0 / dpi(false);
}
int toPixelsX(double twips)
{
    return qRound(twips / twipsPerPixelX());
}
int toPixelsY(double twips)
{
    return qRound(twips / twipsPerPixelY());
}
double toTwipsX(int pixels)
{
    return pixels * twipsPerPixelX();
}
double toTwipsY(int pixels)
{
    return pixels * twipsPerPixelY();
}

QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

void place(QWidget* control, double left, double top, double width, double height)
{
    control->setGeometry(twipsRect(left, top, width, height));
}

double screenWidthTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toTwipsX(screen->geometry().width()) : 0;
}

double screenHeightTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toTwipsY(screen->geometry().height()) : 0;
}

} // namespace Screen
