#pragma once

#include "platform/printcontrol.h"

#include <QRgb>
#include <QString>

// No printer prints to the paper's very edge: every print control keeps what it prints at least this
// far (a quarter inch, in twips) in from each edge of the paper, further where the printer needs it.
inline constexpr double kPrintableMargin = 360;
// A box's outline, a hairline that still shows on paper (3/4 point), drawn centred on the box's edges.
inline constexpr double kBoxLineWidth = 15;
// The page grid's origin lies this far inside the printable area, so that the outline of a box on the
// grid's edge lies wholly inside it too.
inline constexpr double kPrintInset = kBoxLineWidth / 2;

// The settings every print control keeps and the values it refuses: a refused value leaves the old one in
// force, and the status stays non-zero until the next setting is taken.
struct PrintSettings {
    int copies = 1;
    int copyHandling = 1;
    int orientation = 1;
    int status = 0;
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    bool bold = false;
    QRgb colour = qRgb(0, 0, 0);

    bool setCopies(int value);
    bool setCopyHandling(int value);
    bool setOrientation(int value);
    // Any name the font system can match is taken, as it picks the nearest installed font.
    bool setFontName(const QString& name);
    bool setFontSize(double points);
    PrintColour textColour() const { return {qRed(colour), qGreen(colour), qBlue(colour)}; }
    void setTextColour(PrintColour c);

    bool refuse()
    {
        status = 1;
        return false;
    }
    bool take()
    {
        status = 0;
        return true;
    }
};
