#include "cli/commands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

const char* const kUsage =
    "Usage: bendario-cli COMMAND [ARGUMENTS]\n"
    "Reads bend type library files and text reports; paths are paths of this host.\n"
    "\n"
    "Commands:\n"
    "  list FILE                 one line per record: record number and code\n"
    "  show FILE CODE            the editing sheet of one bend type, lines 1 to 66\n"
    "  dump FILE [--code CODE]   every record as JSON\n"
    "  check FILE                look for problems; exit 0 clean, 1 problems, 2 unreadable\n"
    "  report FILE --pdf OUT     print a text report to a PDF file\n"
    "          [--title TEXT] [--ruling] [--rows] [--first-ruled-row N] [--page-limit N] [--setup PARMS.TXT]\n"
    "  printout FILE CODE        the formula printout of one bend type\n"
    "          [--pdf OUT] [--ruling yes|no]\n"
    "  --help                    this text\n";

}  // namespace

int main(int argc, char* argv[])
{
    // Only the report and printout commands measure and draw text, which needs a GUI application object;
    // the offscreen platform keeps them usable without a display.
    const bool drawing = argc > 1 && (qstrcmp(argv[1], "report") == 0 || qstrcmp(argv[1], "printout") == 0);
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (drawing)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliStreams io{out, err};

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        err << "bendario-cli: no command given; try bendario-cli --help\n";
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == u"--help" || command == u"-h" || command == u"help") {
        out << kUsage;
        return 0;
    }
    int code = 2;
    if (command == u"list")
        code = runListCommand(args, io);
    else if (command == u"show")
        code = runShowCommand(args, io);
    else if (command == u"dump")
        code = runDumpCommand(args, io);
    else if (command == u"check")
        code = runCheckCommand(args, io);
    else if (command == u"report")
        code = runReportCommand(args, io);
    else if (command == u"printout")
        code = runPrintoutCommand(args, io);
    else
        err << "bendario-cli: unknown command " << command << "; try bendario-cli --help\n";
    out.flush();
    err.flush();
    return code;
}
