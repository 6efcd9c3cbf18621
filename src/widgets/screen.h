#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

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

// The part of the window's screen (the primary one before it has a screen) that windows may cover: the
// screen less the panels a window manager keeps clear.
QRect availableArea(const QWidget* window);

// Places a top-level window so that its frame, title bar included, is `frame` (in pixels, within the
// available area): the client area is that less the frame the window manager draws. Until the window is
// framed the frame is taken as nothing; once the window manager has framed it, the window is placed again
// by its real frame, and again whenever that frame changes. `fixed` also fixes the client area's size.
void placeFrame(QWidget* window, const QRect& frame, bool fixed = false);

// Places a control at a rectangle in twips within its parent, on this screen's scale.
void place(QWidget* control, double left, double top, double width, double height);

// A new control of class W on `parent`, with its object name, placed at a rectangle in twips.
template <class W> W* create(QWidget* parent, const char* name, double left, double top, double width, double height)
{
    auto* control = new W(parent);
    control->setObjectName(QString::fromLatin1(name));
    place(control, left, top, width, height);
    return control;
}

} // namespace Screen
