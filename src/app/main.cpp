#include "app/bendarioapp.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char kHelp[] = "Usage: bendario [options]\n"
                     "The bend type library editor of the KORDEX suite: lists, edits, creates, deletes, merges and\n"
                     "prints the custom bend types of the library file \\KORDEX\\DATA\\BENDING\\BENDARIO.DAT on the\n"
                     "suite's data drive. It needs a graphical session (DISPLAY or WAYLAND_DISPLAY).\n"
                     "\n"
                     "Options:\n"
                     "  -h, --help    this text\n"
                     "  --version     the version of bendario\n"
                     "\n"
                     "The suite's drives are found in the drives folder: $KORDEX_DRIVES, else\n"
                     "$XDG_DATA_HOME/kordex/drives, one entry a to z for each drive letter. bendario-cli inspects a\n"
                     "library from the command line.\n";

// --help and --version, answered before any display is needed; none when neither was asked for.
std::optional<int> answerQuestion(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        const bool version = std::strcmp(argv[i], "--version") == 0;
        if (!help && !version)
            continue;
        if (help)
            std::fputs(kHelp, stdout);
        else
            std::fputs("bendario " BENDARIO_VERSION "\n", stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "bendario: cannot write to standard output: %s\n", std::strerror(errno));
            return 5;
        }
        return 0;
    }
    return std::nullopt;
}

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
    if (const std::optional<int> answered = answerQuestion(argc, argv))
        return *answered;
    if (displayMissing()) {
        std::fprintf(stderr,
            "bendario: no display: the editor is a desktop program and needs a graphical session "
            "(DISPLAY or WAYLAND_DISPLAY is not set)\n");
        return 1;
    }
    QApplication app(argc, argv);
    return RunBendario(app);
}
