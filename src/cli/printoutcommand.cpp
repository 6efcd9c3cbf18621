#include "cli/commands.h"

#include "editor/editingsheet.h"
#include "editor/formulaprintout.h"
#include "platform/clock.h"
#include "util/text.h"

QStringList PrintoutLines(const PrintoutRequest& request, QString& code)
{
    const BendTypeRecords found = FindBendTypeRecords(request.library, request.code);
    // The code as the library spells it, as the editor shows it.
    code = TrimAll(found.records[1].typeName());
    EditingSheet sheet;
    sheet.savearraytobtx(found.records, code);
    const SystemClock clock;
    return FormulaPrintoutLines(sheet, code, clock);
}

int RunPrintout(const PrintoutRequest& request, CliStreams io)
{
    if (request.pdf)
        return RunPrintoutPdf(request, io);
    QString code;
    for (const QString& line : PrintoutLines(request, code))
        io.out << printable(line, true) << '\n';
    return kExitDone;
}
