#include "app/bendarioapp.h"

#include <QApplication>

#include <cstdio>

namespace {

// Qt aborts with a long explanation when no display can be opened; say it in one line instead. A platform
// chosen explicitly (offscreen, vnc and the like) is left to Qt.
bool displayMissing()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    if (displayMissing()) {
        std::fprintf(stderr,
            "bendario: no display: the editor is a desktop program and needs a graphical session "
            "(DISPLAY or WAYLAND_DISPLAY is not set)\n");
        return 1;
    }
    QApplication app(argc, argv);
    return RunBendario(app);
}
