// One of the editor's full-screen windows shown by itself on the display it is given, so that a test can
// read back from the window system where the window manager put it:
//   framechild viewer    the file viewer on C:\temp.TXT of the drives folder, as the formula printout shows it
//   framechild preview   the print preview of a one-page document
// It runs until it is ended.
#include "platform/clock.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "state/program.h"
#include "widgets/qtprintcontrol.h"
#include "widgets/qtuserdialogs.h"
#include "windows/frmviewfilebig.h"
#include "windows/fvsp.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: framechild viewer|preview\n");
        return 2;
    }
    SystemClock clock;
    QtUserDialogs dialogs;
    SilentSoundPlayer sound;
    NoMousePointer pointer;
    Program program(clock, dialogs, sound, pointer);

    if (std::strcmp(argv[1], "viewer") == 0) {
        program.viewer.ViewFileName = QStringLiteral("C:\\temp.TXT");
        program.viewer.ViewTitle = QStringLiteral("BEND TYPE H51");
        frmViewfilebig viewer(dialogs, sound, program.settings.cueFiles());
        viewer.setSettings(program.viewer);
        viewer.show();
        return app.exec();
    }
    QtPrintControl control;
    control.setPreview(true);
    control.startDoc();
    control.setCurrentX(720);
    control.setCurrentY(720);
    control.printText(u"Page 1");
    control.endDoc();
    FVSP preview(program, control, control.createView(nullptr));
    preview.show();
    return app.exec();
}
