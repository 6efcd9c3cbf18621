#include "cli/commands.h"
#include "cli/pdfoutput.h"

#include "editor/bendtypelibrary.h"
#include "editor/editingsheet.h"
#include "editor/formulaprintout.h"
#include "platform/clock.h"
#include "print/textreport.h"
#include "state/programsettings.h"
#include "util/text.h"
#include "widgets/qtprintcontrol.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kPrintoutUsage = "usage: bendario-cli printout FILE CODE [--pdf OUT] [--ruling yes|no]";

// Control characters of a record never reach the terminal; the page break of the printout does.
QString printable(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\f') || (u >= 0x7F && u <= 0x9F))
            c = u'?';
    }
    return out;
}

} // namespace

int runPrintoutCommand(const QStringList& args, CliStreams io)
{
    auto fail = [&](const QString& message) {
        io.err << "bendario-cli printout: " << printable(message) << "\n";
        return 2;
    };
    const QString usage = QString::fromLatin1(kPrintoutUsage);

    QStringList positional;
    QString pdf;
    bool ruling = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--pdf" || a == u"--ruling") {
            if (i + 1 >= args.size())
                return fail(a + QStringLiteral(" needs a value; ") + usage);
            const QString value = args[++i];
            if (a == u"--pdf") {
                if (value.isEmpty())
                    return fail(QStringLiteral("--pdf needs a file name; ") + usage);
                pdf = value;
            } else if (SameText(value, QStringLiteral("yes"))) {
                ruling = true;
            } else if (SameText(value, QStringLiteral("no"))) {
                ruling = false;
            } else {
                return fail(QStringLiteral("--ruling takes yes or no, not \"%1\"").arg(value));
            }
        } else if (a.startsWith(u"--")) {
            return fail(QStringLiteral("unknown option %1; ").arg(a) + usage);
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2)
        return fail(
            (positional.size() < 2 ? QStringLiteral("missing argument; ") : QStringLiteral("too many arguments; "))
            + usage);
    const QString& path = positional[0];
    const QString asked = TrimAll(positional[1]);
    if (IsBlank(asked))
        return fail(QStringLiteral("the bend type code is blank"));

    if (!QFileInfo::exists(path))
        return fail(path + QStringLiteral(": no such file"));
    if (QFileInfo(path).isDir())
        return fail(path + QStringLiteral(": is a folder, not a library file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    BendTypeLibrary library;
    QString why;
    if (!ReadBendTypeLibrary(file, library, &why))
        return fail(QStringLiteral("cannot read %1: %2").arg(path, why));
    const int record = library.find(asked);
    if (record == 0)
        return fail(QStringLiteral("%1 holds no bend type %2").arg(path, asked));
    // The code as the library spells it, as the editor shows it.
    const QString code = TrimAll(library[record].typeName());

    EditingSheet sheet;
    sheet.savearraytobtx(library, code);
    const SystemClock clock;
    const QStringList lines = FormulaPrintoutLines(sheet, code, clock);

    if (pdf.isEmpty()) {
        for (const QString& line : lines)
            io.out << printable(line) << '\n';
        return 0;
    }

    QByteArray bytes = FormulaPrintoutBytes(lines);
    QBuffer report(&bytes);
    report.open(QIODevice::ReadOnly);
    TextReportRequest request;
    request.rowSelection = false;
    request.ruling = ruling;
    request.firstRuledRow = 4;
    request.fileName = kFormulaPrintoutFile;
    request.title = QStringLiteral("Printout For Bend Type: ") + code;
    request.pageLimit = 9999;
    // The values the program gives blank setup lines.
    ProgramSettings settings;
    settings.PrinterFontName = QStringLiteral("Courier");
    settings.PrinterFontSize = 9.75;

    QString error;
    if (!PrintReportToPdf(settings, report, request, pdf, io.out, error))
        return fail(error);
    return 0;
}
