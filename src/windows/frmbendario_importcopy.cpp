// Importing another library file and copying the library to a floppy.
#include "editor/librarycommands.h"
#include "state/program.h"
#include "util/files.h"
#include "util/soundcue.h"
#include "util/text.h"
#include "windows/frmbendario.h"

namespace {

const QString kImportTitle = QStringLiteral("Import Bend Type File");
const QString kCopyTitle = QStringLiteral("Copy Bend Type File to Floppy");

} // namespace

void frmBendario::cmdImportandmergebendtypefile_Click()
{
    const QString path = LibraryCommands::NormalisedPath(
        m_program.dialogs.input(QStringLiteral("Enter the Bend Type file name to Import and Merge"), kImportTitle,
            QStringLiteral("A:\\BENDARIO.DAT")));
    if (path.isEmpty()) {
        focusGrid();
        return;
    }
    if (!FileExists(path)) {
        alert();
        m_program.dialogs.message(path + QStringLiteral(": File Not Found"), kImportTitle);
        focusGrid();
        return;
    }

    LibraryEditSession::ImportOutcome imported = m_session.import(path, m_program.clock, [this](const QString& code) {
        PlayCue(Cue::Done, m_program.settings.cueFiles(), m_program.sound);
        return m_program.dialogs.input(NulsAsBlanks(code) + QStringLiteral(": Bend Type to be Imported already exists.")
                + kCrLf + QStringLiteral("Replace? Y/N/All"),
            QStringLiteral("Import Bend Type ") + NulsAsBlanks(code), QStringLiteral(" "));
    });
    // A backup that cannot be made beside the merge file (a write-protected floppy) does not matter to
    // the import: its failure is not shown.
    startBackup(imported.backup, false);
    if (!imported.loaded) {
        alert();
        m_program.dialogs.message(imported.error + kCrLf + kCrLf + QStringLiteral("Nothing was imported."),
            kImportTitle, DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
        focusGrid();
        return;
    }
    btlistregenerate();
    if (imported.currentReplaced)
        btxtogrid();
    m_program.dialogs.message(LibraryCommands::MergeSummaryText(path, imported.counts), kImportTitle);
    focusGrid();
}

void frmBendario::cmdCopytofloppy_Click()
{
    const QString source = StandardLibraryPath(m_program.settings);
    if (!FileExists(source)) {
        alert();
        m_program.dialogs.message(QStringLiteral("File Not Found"), QStringLiteral("Bend Type File"));
        focusGrid();
        return;
    }
    const QString answer = m_program.dialogs.input(QStringLiteral("Enter Floppy Drive Letter"),
        QStringLiteral("Copy Bend Type File TO Floppy"), QStringLiteral("A:"));
    // Cancel (or nothing typed) is the user changing their mind: nothing to say, and the focus stays.
    if (IsBlank(answer))
        return;
    const QString drive = LibraryCommands::FloppyDrive(answer);
    if (SameText(drive, QStringLiteral("C"))) {
        m_program.dialogs.message(drive + QStringLiteral(" is an Invalid Drive. Must cancel."), QString());
        return;
    }
    m_program.dialogs.message(QStringLiteral("Insert floppy into Drive ") + drive, QStringLiteral("Copy To Floppy"));

    const LibraryEditSession::CopyOutcome copied = m_session.copyToFloppy(drive);
    if (copied.copied) {
        m_program.dialogs.message(QStringLiteral("Bend Type File Copied"), kCopyTitle);
        focusGrid();
        return;
    }
    m_program.dialogs.message(QStringLiteral("Error during File Copy") + kCrLf + kCrLf
            + QStringLiteral("File NOT Copied!") + kCrLf + kCrLf + copied.error,
        kCopyTitle, DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
}
