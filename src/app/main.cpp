#include "platform/clock.h"
#include "state/program.h"
#include "widgets/modalrunner.h"
#include "widgets/qtmousepointer.h"
#include "widgets/qtsoundplayer.h"
#include "widgets/qtuserdialogs.h"
#include "widgets/singleinstance.h"
#include "widgets/windowrole.h"
#include "windows/frmbendario.h"
#include "windows/winseek.h"

#include <QApplication>
#include <QIcon>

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
    QApplication::setApplicationName(QStringLiteral("Bendario"));
    // No display name: on X11 Qt would add it to every window title, and each window's title is its caption.
    QApplication::setDesktopFileName(QStringLiteral("bendario"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("bendario")));
    InstallWindowRoles();

    SystemClock clock;
    QtUserDialogs dialogs;
    QtSoundPlayer sound;
    QtMousePointer pointer;
    ModalRunner modal;
    Program program(clock, dialogs, sound, pointer);
    program.modal = &modal;

    SingleInstance instance(QStringLiteral("bendario"));
    WinseekOpener searchWindow;
    frmBendario window(program, searchWindow);
    dialogs.setParent(&window);
    if (!instance.tryLock()) {
        // Said on the terminal too, for whoever started it from one.
        std::fprintf(stderr, "bendario: Bendario is already running\n");
    }
    if (!window.Form_Load(instance))
        return 0;
    window.show();
    return app.exec();
}
