#pragma once

#include <QString>

// The program's windows name the fonts of the desktop they were designed on ("Courier", "MS Sans Serif").
// Where this desktop has no font of that name, each is shown in a face of the same kind and metrics
// that it has, named here once, instead of leaving the choice to a search over every installed font: that
// search, and loading the Type 1 face it finds for Courier, cost more than the rest of the window's text.
// A font of the very name, when installed, is still used.
void InstallScreenFonts();

// The face a window shows for one of those names: the name itself when this desktop has it, else its
// stand-in. Windows that name the face directly share its glyphs and fallbacks with every other user of it.
QString ScreenFontFamily(const QString& name);
