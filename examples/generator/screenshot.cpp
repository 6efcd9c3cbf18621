// Takes the README's picture: the main window editing a demo bend type. Run it through
// scripts/screenshot, which starts it under Xvfb on a copy of the demo installation.
#include "platform/clock.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "state/program.h"
#include "widgets/modalrunner.h"
#include "widgets/singleinstance.h"
#include "windows/frmbendario.h"
#include "windows/winseek.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The picture shows the window, not the boxes that confirm each step.
class QuietDialogs : public UserDialogs {
public:
    using UserDialogs::message;
    DialogAnswer message(const QString&, const QString&, DialogButtons, DialogIcon, DialogAnswer answer) override
    {
        return answer;
    }
    QString input(const QString&, const QString&, const QString& text) override { return text; }
    void beep() override { }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshot CODE OUT.png\n");
        return 2;
    }
    const QString code = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);

    SystemClock clock;
    QuietDialogs dialogs;
    SilentSoundPlayer sound;
    NoMousePointer pointer;
    ModalRunner modal;
    Program program(clock, dialogs, sound, pointer);
    QTemporaryDir lockDir;
    SingleInstance instance(QStringLiteral("bendario-screenshot"), lockDir.path());
    WinseekOpener searchWindow(modal, dialogs);
    frmBendario window(program, modal, searchWindow);
    if (!window.Form_Load(instance))
        return 1;
    window.show();

    auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
    const QList<QListWidgetItem*> found = list->findItems(code, Qt::MatchStartsWith);
    if (found.isEmpty()) {
        std::fprintf(stderr, "screenshot: no bend type %s in the library\n", argv[1]);
        return 1;
    }
    found.first()->setSelected(true);
    window.List1_Click();
    int status = 1;
    QTimer::singleShot(500, &app, [&] {
        status = window.grab().save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
