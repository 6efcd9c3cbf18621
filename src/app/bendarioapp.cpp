#include "app/bendarioapp.h"

#include "platform/clock.h"
#include "state/program.h"
#include "widgets/deferredsoundplayer.h"
#include "widgets/modalrunner.h"
#include "widgets/qtmousepointer.h"
#include "widgets/qtuserdialogs.h"
#include "widgets/screenfonts.h"
#include "widgets/singleinstance.h"
#include "widgets/windowrole.h"
#include "windows/frmbendario.h"
#include "windows/winseek.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kSoundStartMillis = 200;

} // namespace

int RunBendario(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Bendario"));
    // No display name: on X11 Qt would add it to every window title, and each window's title is its caption.
    QApplication::setDesktopFileName(QStringLiteral("bendario"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("bendario")));
    InstallWindowRoles();
    InstallScreenFonts();

    SystemClock clock;
    QtUserDialogs dialogs;
    DeferredSoundPlayer sound;
    QtMousePointer pointer;
    ModalRunner modal;
    Program program(clock, dialogs, sound, pointer);

    SingleInstance instance(QStringLiteral("bendario"));
    WinseekOpener searchWindow(modal, dialogs);
    frmBendario window(program, modal, searchWindow);
    dialogs.setParent(&window);
    // Said on the terminal too, for whoever started it from one.
    switch (instance.lock()) {
    case SingleInstance::Outcome::Locked:
        break;
    case SingleInstance::Outcome::Running:
        std::fprintf(stderr, "bendario: Bendario is already running\n");
        break;
    case SingleInstance::Outcome::CannotLock:
        std::fprintf(stderr, "bendario: %s\n", qPrintable(instance.errorString()));
        break;
    }
    if (!window.Form_Load(instance))
        return 0;
    window.show();
    // The sound back end comes once the window is up; a cue asked for before loads it at once.
    QTimer::singleShot(kSoundStartMillis, &window, [&sound] { sound.start(); });
    return app.exec();
}
