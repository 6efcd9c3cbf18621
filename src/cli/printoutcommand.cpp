#include "cli/commands.h"
#include "cli/pdftarget.h"

#include "editor/bendtypelibrary.h"
#include "editor/editingsheet.h"
#include "editor/formulaprintout.h"
#include "platform/clock.h"
#include "print/textreport.h"
#include "state/programsettings.h"
#include "util/text.h"

#include <QBuffer>

int RunPrintout(const PrintoutRequest& request, CliStreams io)
{
    const LibraryFile file = ReadLibraryFile(request.library);
    const int record = FindBendType(file, request.code);
    // The code as the library spells it, as the editor shows it.
    const QString code = TrimAll(file.library[record].typeName());

    EditingSheet sheet;
    sheet.savearraytobtx(file.library, code);
    const SystemClock clock;
    const QStringList lines = FormulaPrintoutLines(sheet, code, clock);

    if (!request.pdf) {
        for (const QString& line : lines)
            io.out << printable(line, true) << '\n';
        return kExitDone;
    }

    QByteArray bytes = FormulaPrintoutBytes(lines);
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
