// One save in a process of its own, for the crash tests to kill and the fault tests to break:
//   savechild library <drives folder> <case>     (a case of SaveContent::LibraryCase, saved as the editor does)
//   savechild setup <drives folder> <seed>
// It writes "saving" on stdout just before the save, "step <name>" as each step of a library save begins
// and "saved <microseconds>" after it; it exits 0 when the save succeeded and 1 (the reason on stderr) when
// it failed.
#include "savecontent.h"

#include "library/sharedlibrary.h"
#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "setup/setupstore.h"
#include "state/program.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

class SilentDialogs : public UserDialogs {
public:
    using UserDialogs::message;
    DialogAnswer message(const QString& text, const QString&, DialogButtons, DialogIcon, DialogAnswer answer) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return answer;
    }
    QString input(const QString&, const QString&, const QString& defaultText) override { return defaultText; }
    void beep() override { }
};

int usage()
{
    std::fprintf(stderr, "usage: savechild library <drives> <case> | setup <drives> <seed>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return usage();
    HostPaths::setDrivesFolder(args[2]);

    SystemClock clock;
    SilentDialogs dialogs;
    SilentSoundPlayer sound;
    NoMousePointer pointer;
    Program program(clock, dialogs, sound, pointer);
    program.settings.DataDrive = QStringLiteral("C:");
    program.settings.FileRetryMillis = 20;

    QString error;
    bool ok = false;
    QElapsedTimer timer;
    if (args[1] == QStringLiteral("library") && args.size() == 4) {
        const SaveContent::LibrarySave save = SaveContent::LibraryCase(args[3]);
        if (!save.known)
            return usage();
        SharedLibraryFile shared;
        if (save.fileThere)
            shared.setBase(save.base);
        else
            shared.setEmptyBase();
        // A lock that a killed save left without its owner's name is taken over soon.
        shared.setTiming({.refreshMillis = 1000, .staleMillis = 2000, .waitMillis = 10'000});
        shared.setStepStarted([](SharedSaveStep step) {
            std::printf("step %s\n", SharedSaveStepName(step));
            std::fflush(stdout);
        });
        BendTypeLibrary library = save.mine;
        std::printf("saving\n");
        std::fflush(stdout);
        timer.start();
        const SharedSaveResult result
            = shared.save(library, program.settings, [&](const MergeConflict& conflict, const QString& other) {
                  return AskMergeConflict(dialogs, conflict, other);
              });
        ok = result.saved;
        error = result.error;
    } else if (args[1] == QStringLiteral("setup") && args.size() == 4) {
        program.setupLines = SaveContent::Sheet(args[3].toUInt());
        std::printf("saving\n");
        std::fflush(stdout);
        timer.start();
        ok = WriteSetup(program.setupLines, program.settings, program.clock, &error);
    } else {
        return usage();
    }
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("saved %lld\n", static_cast<long long>(timer.nsecsElapsed() / 1000));
    return 0;
}
