#include "widgets/screenfonts.h"

#include "pdf/printfont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

// The printed Courier's stand-ins, so that the screen shows the face the printout has; with none of them
// installed the search still finds one.
QStringList courierFaces()
{
    return CourierStandIns();
}

// The dialog font of that desktop: this desktop's own, by the face it stands for (its name may be an
// alias such as "Sans Serif", which would send the match back to the search).
QString desktopFace()
{
    return QFontInfo(QApplication::font()).family();
}

} // namespace

void InstallScreenFonts()
{
    QFont::insertSubstitutions(QStringLiteral("Courier"), courierFaces());
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), desktopFace());
}

QString ScreenFontFamily(const QString& name)
{
    // The installed families by name only: asking the font database whether it has a family makes fontconfig
    // resolve the name as an alias, which costs about as much as loading a face.
    static const QStringList installed = QFontDatabase::families();
    const auto has = [](const QString& family) { return installed.contains(family, Qt::CaseInsensitive); };
    if (has(name))
        return name;
    if (name.compare(QStringLiteral("Courier"), Qt::CaseInsensitive) == 0) {
        for (const QString& face : courierFaces()) {
            if (has(face))
                return face;
        }
    } else if (name.compare(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive) == 0) {
        return desktopFace();
    }
    return name;
}
