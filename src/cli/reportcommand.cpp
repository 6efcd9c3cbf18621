#include "cli/commands.h"
#include "cli/pdftarget.h"

#include "print/textreport.h"
#include "setup/interpretsetup.h"
#include "setup/setupstore.h"
#include "state/programsettings.h"
#include "state/setuplines.h"
#include "util/files.h"
#include "util/text.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The print settings of the setup sheet, read from its lines by the program's own rules.
ProgramSettings readSetupSheet(const CliPath& path)
{
    const auto fail = [&](const QString& reason) {
        Fail(
            kExitUnreadable, QStringLiteral("cannot read the setup sheet %1: %2").arg(path.shown(), printable(reason)));
    };
    if (QFileInfo(path.host).isDir())
        fail(QStringLiteral("it is a folder"));
    if (IsPipeOrDevice(path.host))
        fail(PipeOrDeviceReason());
    QFile file(path.host);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    SetupLines lines;
    int lastUsed = 0;
    QString why;
    if (!LoadSetupLines(file, lines, lastUsed, &why))
        fail(why);
    ProgramSettings settings;
    settings.PrinterFontName = SetupRules::Text(lines.value(33));
    settings.PrinterFontSize = SetupRules::Number(lines.value(34));
    for (int i = 0; i < 10; ++i)
        settings.UserColours[i] = SetupRules::UpperText(lines.value(345 + i));
    settings.BlackOnly = SetupRules::YesFlag(lines.value(563));
    return settings;
}

} // namespace

int RunReport(const ReportRequest& request, CliStreams io)
{
    ProgramSettings settings = request.setup ? readSetupSheet(*request.setup) : ProgramSettings();
    // The values the program gives blank setup lines.
    if (IsBlank(settings.PrinterFontName))
        settings.PrinterFontName = QStringLiteral("Courier");
    if (settings.PrinterFontSize == 0)
        settings.PrinterFontSize = 9.75;

    const CliPath& path = request.report;
    if (!QFileInfo::exists(path.host))
        Fail(kExitUnreadable, QStringLiteral("cannot read the report %1: no such file").arg(path.shown()));
    if (QFileInfo(path.host).isDir())
        Fail(kExitUnreadable, QStringLiteral("cannot read the report %1: it is a folder").arg(path.shown()));
    if (IsPipeOrDevice(path.host))
        Fail(kExitUnreadable, QStringLiteral("cannot read the report %1: %2").arg(path.shown(), PipeOrDeviceReason()));
    QFile report(path.host);
    if (!report.open(QIODevice::ReadOnly))
        Fail(kExitUnreadable, QStringLiteral("cannot read the report %1: %2").arg(path.shown(), report.errorString()));
    try {
        PrintToPdfTarget(settings, report, request.print, request.pdf, io);
    } catch (const CliFailure& failure) {
        // The engine stops alike when the report cannot be read further, or is too large to print; that is
        // the input's fault.
        if (report.error() == QFileDevice::ReadError || failure.message.contains(QStringLiteral("too large to print")))
            Fail(kExitUnreadable, QStringLiteral("cannot read the report %1: %2").arg(path.shown(), failure.message));
        throw;
    }
    return kExitDone;
}
