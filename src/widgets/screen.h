#pragma once

#include <QRect>

class QWidget;

// Window geometry is designed in twips, 1440 to the inch; the screen's logical DPI converts (15 twips a
// pixel at 96 DPI).
namespace Screen {

double twipsPerPixelX();
double twipsPerPixelY();
int toPixelsX(double twips);
int toPixelsY(double twips);
double toTwipsX(int pixels);
double toTwipsY(int pixels);
QRect twipsRect(double left, double top, double width, double height);
// The primary screen's size in twips.
double screenWidthTwips();
double screenHeightTwips();

} // namespace Screen
