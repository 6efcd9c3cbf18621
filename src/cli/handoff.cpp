/*
 * Carries out the PDF commands by giving the whole command line to a second program, so the
 * requests passed in are ignored. On Unix that program replaces this process; on Windows it runs
 * as a child on the same standard streams. KeepArgumentsForHandOff() must have run before, as
 * execv needs the stored argv. Input already read from standard input would be lost to the other
 * program.
 */
#include "cli/handoff.h"

#include "cli/commands.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <unistd.h>
#endif

namespace {

// Borrowed, not copied: the array must live until the hand-over, as main's own does.
char** g_argv = nullptr;

// Beside this program in the build, in libexec once installed.
QString pdfProgram()
{
    const QString folder = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("bendario-cli-pdf.exe");
#else
    const QString name = QStringLiteral("bendario-cli-pdf");
#endif
    for (const QString& candidate : {folder + u'/' + name, folder + QStringLiteral("/../libexec/bendario/") + name}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    Fail(kExitUnwritable,
        QStringLiteral("cannot write the PDF: %1 is missing beside bendario-cli (%2) or in %3; reinstall Bendario")
            .arg(name, printable(folder),
                printable(QFileInfo(folder + QStringLiteral("/../libexec/bendario")).absoluteFilePath())));
}

[[noreturn]] void handOver(CliStreams io)
{
    const QString program = pdfProgram();
    // Text still buffered here would vanish when execv replaces the process image, and must also
    // come out ahead of the other program's output.
    io.out.flush();
    io.err.flush();
#ifdef Q_OS_WIN
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The first argument is this program's own name, which QProcess supplies for the child itself.
    process.start(program, QCoreApplication::arguments().mid(1));
    process.waitForFinished(-1);
    std::exit(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : kExitUnwritable);
#else
    // execv returns only on failure, so the message below is reached only then.
    const QByteArray path = QFile::encodeName(program);
    ::execv(path.constData(), g_argv);
    Fail(kExitUnwritable,
        QStringLiteral("cannot start %1: %2").arg(printable(program), QString::fromLocal8Bit(std::strerror(errno))));
#endif
}

} // namespace

void KeepArgumentsForHandOff(char** argv)
{
    g_argv = argv;
}

int RunReport(const ReportRequest&, CliStreams io)
{
    handOver(io);
}

int RunPrintoutPdf(const PrintoutRequest&, CliStreams io)
{
    handOver(io);
}
