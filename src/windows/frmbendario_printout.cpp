// The formula printout of the bend type being edited.
#include "windows/frmbendario.h"

#include "editor/formulaprintout.h"
#include "platform/hostpaths.h"
#include "print/textreport.h"
#include "state/program.h"
#include "util/files.h"
#include "util/text.h"
#include "windows/frmviewfilebig.h"

#include <QLocale>

PrintWindows& frmBendario::printWindows()
{
    if (!m_printWindows)
        m_printWindows = std::make_unique<PrintWindows>(m_program, m_modal, PrintWindows::ControlFactory(), this);
    return *m_printWindows;
}

void frmBendario::cmdPrintbendtype_Click()
{
    if (IsBlank(m_session.currentBendType())) {
        alert();
        focusGrid();
        return;
    }
    const QString code = NulsAsBlanks(m_session.currentBendType());

    m_program.pointer.setBusy(true);
    // QLocale() is the system's locale unless the program sets another default, which it never does.
    const QStringList lines = FormulaPrintoutLines(m_session.sheet(), code, m_program.clock, QLocale());
    const QString currentFolder = HostPaths::currentFolder();
    QString reason;
    bool written = false;
    if (currentFolder.isEmpty()) {
        // A relative path would then resolve somewhere else entirely.
        reason = QStringLiteral("The current folder no longer exists.");
    } else {
        written = ReplaceFileAtomically(kFormulaPrintoutFile, FormulaPrintoutBytes(lines), &reason);
    }
    m_program.pointer.setBusy(false);
    if (!written) {
        // Showing and printing an old work file would pass off another description as this one.
        const QString folder = currentFolder.isEmpty() ? QStringLiteral("the current folder")
                                                       : QStringLiteral("the folder ") + currentFolder;
        alert();
        m_program.dialogs.message(
            QStringLiteral("The printout of bend type %1 could not be written: Bendario could not "
                           "write its work file %2 in %3.")
                    .arg(code, kFormulaPrintoutFile, folder)
                + QStringLiteral("\r\n\r\n") + reason + QStringLiteral("\r\n\r\n")
                + QStringLiteral("Make that folder writable, or start Bendario from a folder you can write to, "
                                 "and print again."),
            QStringLiteral("Printout Not Written"), DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
        focusGrid();
        return;
    }

    FileViewerSettings& viewer = m_program.viewer;
    viewer.ViewTitle = QStringLiteral("BEND TYPE ") + code;
    viewer.ViewFileName = kFormulaPrintoutFile;
    viewer.ViewSplit1 = 0;
    viewer.ViewSplit2 = 0;
    ShowFileViewer(m_program, m_modal, this);

    TextReportRequest request;
    request.ruling = m_program.settings.PrintoutRuling;
    request.firstRuledRow = 4;
    request.fileName = kFormulaPrintoutFile;
    request.title = QStringLiteral("Printout For Bend Type: ") + code;
    request.pageLimit = 9999;
    PrintTextReport(
        m_program.settings, m_program.savedPrinterState, {m_program.dialogs, m_program.sound, printWindows()}, request);
    focusGrid();
}
