#pragma once

#include "platform/printcontrol.h"

#include <QRgb>
#include <QString>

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
