#include "cli/commands.h"
#include "cli/pdfoutput.h"

#include "print/textreport.h"
#include "state/programsettings.h"
#include "util/codepage.h"
#include "util/numeric.h"
#include "util/text.h"
#include "widgets/qtprintcontrol.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

namespace {

const char* const kReportUsage = "usage: bendario-cli report FILE --pdf OUT [--title TEXT] [--ruling] [--rows] "
                                 "[--first-ruled-row N] [--page-limit N] [--setup PARMS.TXT]";

// The print settings of the setup sheet, read from its lines as the program reads them: the value of a
// line is its text from column 41 to column 100.
bool readSetupSheet(const QString& path, ProgramSettings& settings, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the setup sheet %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read the setup sheet %1: %2").arg(path, file.errorString());
        return false;
    }
    QStringDecoder decode("windows-1252");
    const QStringList lines = QString(decode(bytes)).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    auto value = [&](int k) { return k <= lines.size() ? TrimAll(lines[k - 1].left(100).mid(40)) : QString(); };
    settings.PrinterFontName = value(33);
    settings.PrinterFontSize = ValPrefix(value(34));
    for (int i = 0; i < 10; ++i)
        settings.UserColours[i] = UpperCase1252(value(345 + i));
    settings.BlackOnly = UpperCase1252(value(563)) == u"Y";
    return true;
}

std::optional<qint16> smallInteger(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < -32768 || n > 32767)
        return std::nullopt;
    return static_cast<qint16>(n);
}

} // namespace

int runReportCommand(const QStringList& args, CliStreams io)
{
    TextReportRequest request;
    QString pdf;
    QString setup;
    bool titled = false;
    auto fail = [&](const QString& message) {
        io.err << "bendario-cli report: " << message << "\n";
        return 2;
    };

    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == u"--ruling") {
            request.ruling = true;
        } else if (a == u"--rows") {
            request.rowSelection = true;
        } else if (a == u"--pdf" || a == u"--title" || a == u"--setup" || a == u"--first-ruled-row"
            || a == u"--page-limit") {
            const std::optional<QString> v = next();
            if (!v)
                return fail(a + QStringLiteral(" needs a value; ") + QString::fromLatin1(kReportUsage));
            if (a == u"--pdf") {
                pdf = *v;
            } else if (a == u"--title") {
                request.title = *v;
                titled = true;
            } else if (a == u"--setup") {
                setup = *v;
            } else {
                const std::optional<qint16> n = smallInteger(*v);
                if (!n)
                    return fail(QStringLiteral("%1 needs a whole number from -32768 to 32767, not \"%2\"").arg(a, *v));
                (a == u"--page-limit" ? request.pageLimit : request.firstRuledRow) = *n;
            }
        } else if (a.startsWith(u"--") || !request.fileName.isEmpty()) {
            return fail(QStringLiteral("unexpected argument \"%1\"; ").arg(a) + QString::fromLatin1(kReportUsage));
        } else {
            request.fileName = a;
        }
    }
    if (request.fileName.isEmpty() || pdf.isEmpty())
        return fail(QString::fromLatin1(kReportUsage));
    if (!titled)
        request.title = QFileInfo(request.fileName).fileName();

    ProgramSettings settings;
    if (!setup.isEmpty()) {
        QString error;
        if (!readSetupSheet(setup, settings, error))
            return fail(error);
    }
    // The values the program gives blank setup lines.
    if (IsBlank(settings.PrinterFontName))
        settings.PrinterFontName = QStringLiteral("Courier");
    if (settings.PrinterFontSize == 0)
        settings.PrinterFontSize = 9.75;

    QFile report(request.fileName);
    if (!report.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the report %1: %2").arg(request.fileName, report.errorString()));

    QString error;
    if (!PrintReportToPdf(settings, report, request, pdf, io.out, error))
        return fail(error);
    return 0;
}
