#include "widgets/screenfonts.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QStringList>

void InstallScreenFonts()
{
    // Faces with Courier's character width, first the TrueType ones that load fast; with none of them
    // installed the search still finds one.
    QFont::insertSubstitutions(QStringLiteral("Courier"),
        {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono")});
    // The dialog font of that desktop: this desktop's own, by the face it stands for (its name may be an
    // alias such as "Sans Serif", which would send the match back to the search).
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QFontInfo(QApplication::font()).family());
}
