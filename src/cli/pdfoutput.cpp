#include "cli/pdfoutput.h"

#include "pdf/pdfprintcontrol.h"
#include "print/textreport.h"
#include "state/programsettings.h"

#include <QFileInfo>
#include <QTextStream>

bool PrintReportToPdf(const ProgramSettings& settings, QIODevice& report, const TextReportRequest& request,
    const QString& pdf, QTextStream& out, QString& error, const QString& shownAs)
{
    PdfPrintControl control;
    control.setOutputPath(QFileInfo(pdf).absoluteFilePath());
    if (!PrintTextReportUnattended(settings, control, report, request, &error)) {
        if (error.isEmpty())
            error = QStringLiteral("printing failed");
        return false;
    }
    const int pages = control.pageCount();
    out << pages << (pages == 1 ? " page" : " pages") << " written to " << (shownAs.isEmpty() ? pdf : shownAs) << "\n";
    return true;
}
