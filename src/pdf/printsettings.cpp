#include "pdf/printsettings.h"

#include <algorithm>

bool PrintSettings::setCopies(int value)
{
    if (value < 1 || value > 999)
        return refuse();
    copies = value;
    return take();
}

bool PrintSettings::setCopyHandling(int value)
{
    if (value != 0 && value != 1)
        return refuse();
    copyHandling = value;
    return take();
}

bool PrintSettings::setOrientation(int value)
{
    if (value != 1 && value != 2)
        return refuse();
    orientation = value;
    return take();
}

bool PrintSettings::setFontName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return refuse();
    fontName = name;
    return take();
}

bool PrintSettings::setFontSize(double points)
{
    if (!(points > 0 && points <= 1000))
        return refuse();
    fontSize = points;
    return take();
}

void PrintSettings::setTextColour(PrintColour c)
{
    colour = qRgb(std::clamp(c.red, 0, 255), std::clamp(c.green, 0, 255), std::clamp(c.blue, 0, 255));
}
