#include "cli/commands.h"
#include "cli/pdftarget.h"

#include "editor/formulaprintout.h"
#include "print/textreport.h"
#include "state/programsettings.h"

#include <QBuffer>

int RunPrintoutPdf(const PrintoutRequest& request, CliStreams io)
{
    QString code;
    QByteArray bytes = FormulaPrintoutBytes(PrintoutLines(request, code));
    QBuffer report(&bytes);
    report.open(QIODevice::ReadOnly);
    TextReportRequest print;
    print.rowSelection = false;
    print.ruling = request.ruling;
    print.firstRuledRow = 4;
    print.fileName = kFormulaPrintoutFile;
    print.title = QStringLiteral("Printout For Bend Type: ") + code;
    print.pageLimit = 9999;
    // The values the program gives blank setup lines.
    ProgramSettings settings;
    settings.PrinterFontName = QStringLiteral("Courier");
    settings.PrinterFontSize = 9.75;
    PrintToPdfTarget(settings, report, print, *request.pdf, io);
    return kExitDone;
}
