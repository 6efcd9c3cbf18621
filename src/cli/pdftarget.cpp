#include "cli/pdftarget.h"

#include "cli/pdfoutput.h"
#include "util/files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool stdoutIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdout));
#else
    return isatty(STDOUT_FILENO);
#endif
}

// The printer writes files: a PDF for a stream is made in a private folder and then copied out.
QByteArray pdfInPrivateFolder(const ProgramSettings& settings, QIODevice& report, const TextReportRequest& request,
    const QString& shownAs, QString& said)
{
    const QTemporaryDir folder;
    if (!folder.isValid())
        Fail(kExitUnwritable, QStringLiteral("cannot make a temporary folder: %1").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("out.pdf"));
    QString error;
    QTextStream messages(&said);
    if (!PrintReportToPdf(settings, report, request, path, messages, error, shownAs))
        Fail(kExitUnwritable, printable(error));
    messages.flush();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(kExitUnwritable, QStringLiteral("cannot read back the PDF: %1").arg(file.errorString()));
    return file.readAll();
}

#ifndef Q_OS_WIN
// Writes all of `bytes` to a pipe or a terminal; a reader that goes away is a failure, not a signal that
// ends the program.
bool writeStream(int fd, const QByteArray& bytes, QString& why)
{
    struct sigaction ignore = {};
    struct sigaction before = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    bool ok = true;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            why = QString::fromLocal8Bit(std::strerror(put < 0 ? errno : ENOSPC));
            ok = false;
            break;
        }
        done += put;
    }
    ::sigaction(SIGPIPE, &before, nullptr);
    return ok;
}

// Opens a pipe for writing once a reader has it open; a pipe nobody reads is given up after the retry time
// rather than waited on for good.
int openPipe(const QString& host, QString& why)
{
    const QByteArray name = QFile::encodeName(host);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || waited.elapsed() >= kFileRetryMillis) {
            why = errno == ENXIO ? QStringLiteral("it is a pipe that nothing reads from")
                                 : QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
        QThread::msleep(10);
    }
}
#endif

} // namespace

void PrintToPdfTarget(const ProgramSettings& settings, QIODevice& report, const TextReportRequest& request,
    const QString& pdf, CliStreams io)
{
    QString error;
    if (pdf != u"-") {
        const CliPath path = ResolveCliPath(pdf);
        QString host = path.host;
        // A suite path is written as the editor writes its files: never through a link out of the drives.
        if (path.suite) {
            host = WriteTarget(path.given, &error);
            if (host.isEmpty())
                Fail(kExitUnwritable, printable(error));
        }
        const QString shown = path.shown();
#ifndef Q_OS_WIN
        // What is there and is no plain file is never replaced: a pipe or a terminal takes the PDF as a
        // stream, anything else is refused.
        struct stat there = {};
        if (!host.isEmpty() && ::stat(QFile::encodeName(host).constData(), &there) == 0 && !S_ISREG(there.st_mode)) {
            int fd = -1;
            QString why;
            if (S_ISDIR(there.st_mode)) {
                why = QStringLiteral("it is a folder");
            } else if (S_ISFIFO(there.st_mode)) {
                fd = openPipe(host, why);
            } else if (S_ISCHR(there.st_mode)) {
                fd = ::open(QFile::encodeName(host).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0 && !::isatty(fd)) {
                    ::close(fd);
                    fd = -1;
                    why = QStringLiteral("it is a device, not a file or a terminal");
                } else if (fd < 0) {
                    why = QString::fromLocal8Bit(std::strerror(errno));
                } else {
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                }
            } else {
                why = QStringLiteral("it is a device or a socket, not a file");
            }
            if (fd < 0)
                Fail(kExitUnwritable, QStringLiteral("cannot write the PDF to %1: %2").arg(shown, why));
            QString said;
            const QByteArray bytes = pdfInPrivateFolder(settings, report, request, path.given, said);
            const bool ok = writeStream(fd, bytes, why);
            if (::close(fd) != 0 && ok)
                why = QString::fromLocal8Bit(std::strerror(errno));
            if (!ok)
                Fail(kExitUnwritable, QStringLiteral("cannot write the PDF to %1: %2").arg(shown, why));
            io.out << said;
            return;
        }
#endif
        // Said only once the file has taken its place.
        QString said;
        QTextStream messages(&said);
        const bool ok = PrintReportToPdf(settings, report, request, host, messages, error, path.given);
        messages.flush();
        if (!ok)
            Fail(kExitUnwritable, printable(error));
        io.out << said;
        return;
    }
    if (stdoutIsTerminal())
        Fail(kExitUsage, QStringLiteral("standard output is a terminal; redirect it, or give --pdf a file name"));
    QString said;
    const QByteArray bytes = pdfInPrivateFolder(settings, report, request, QStringLiteral("standard output"), said);
    io.out.flush();
#ifdef Q_OS_WIN
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout)
            != static_cast<std::size_t>(bytes.size())
        || std::fflush(stdout) != 0)
        Fail(kExitUnwritable, QStringLiteral("cannot write the PDF to standard output"));
    io.err << said;
}
