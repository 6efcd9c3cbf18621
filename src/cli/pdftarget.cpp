#include "cli/pdftarget.h"

#include "cli/pdfoutput.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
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

} // namespace

void PrintToPdfTarget(const ProgramSettings& settings, QIODevice& report, const TextReportRequest& request,
    const QString& pdf, CliStreams io)
{
    QString error;
    if (pdf != u"-") {
        const CliPath path = ResolveCliPath(pdf);
        if (!PrintReportToPdf(settings, report, request, path.host, io.out, error, path.given))
            Fail(kExitUnwritable, printable(error));
        return;
    }
    if (stdoutIsTerminal())
        Fail(kExitUsage, QStringLiteral("standard output is a terminal; redirect it, or give --pdf a file name"));
    // The printer writes files: the PDF is made in a private folder and then copied out.
    const QTemporaryDir folder;
    if (!folder.isValid())
        Fail(kExitUnwritable, QStringLiteral("cannot make a temporary folder: %1").arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("out.pdf"));
    if (!PrintReportToPdf(settings, report, request, path, io.err, error, QStringLiteral("standard output")))
        Fail(kExitUnwritable, printable(error));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(kExitUnwritable, QStringLiteral("cannot read back the PDF: %1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    io.out.flush();
#ifdef Q_OS_WIN
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout)
            != static_cast<std::size_t>(bytes.size())
        || std::fflush(stdout) != 0)
        Fail(kExitUnwritable, QStringLiteral("cannot write the PDF to standard output"));
}
