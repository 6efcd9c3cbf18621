#pragma once

#include "editor/libraryeditsession.h"
#include "library/librarybackup.h"
#include "windows/bendtypelist.h"
#include "windows/printwindows.h"

#include <QWidget>

#include <optional>

class ListFindingsCheck;
class ModalRunner;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class SearchWindowOpener;
class SingleInstance;
class SpreadGrid;
struct Program;

// The main window: the bend type list, the grid that edits one bend type through the editing sheet,
// and the library commands. What is edited is the session's; the window asks, shows and keeps the order
// in which the user sees things.
class frmBendario : public QWidget {
    Q_OBJECT
public:
    // Its modal windows (the viewer, the print job's windows) are shown through `modal`.
    frmBendario(Program& program, ModalRunner& modal, SearchWindowOpener& searchWindow, QWidget* parent = nullptr);
    ~frmBendario() override;

    // Start-up. False when the program must end at once (another instance runs).
    bool Form_Load(SingleInstance& instance);

    // Window methods that the commands share.
    void btlistregenerate();
    void newfile();
    void setupgrid();
    void btxtogrid();
    QString zcelltext(int row, int col) const;
    // Saves the library; tells the user when the file could not be written.
    bool Saveandrefresh();

    // The undo history starts afresh from the sheet and records as they now stand. Call it whenever
    // something other than a grid edit changes the library's records.
    void resetEditHistory() { m_session.resetHistory(); }
    void undoEdit();
    void redoEdit();
    bool canUndoEdit() const { return m_session.canUndo(); }
    bool canRedoEdit() const { return m_session.canRedo(); }

    // Formula findings (frmbendario_findings.cpp): marks the cells of the bend type shown from its stored
    // record; has every bend type checked off the user-interface thread for the list's marks.
    void showFindings();
    void checkListFindings();

    // Asks for a code and picks its list entry as a click on it would; `typed` starts the answer.
    void goToBendType(const QString& typed = QString());

    LibraryEditSession& session() { return m_session; }
    const QString& CurrentBendType() const { return m_session.currentBendType(); }
    BendTypeLibrary& library() { return m_session.library(); }
    SharedLibraryFile& sharedLibrary() { return m_session.sharedLibrary(); }
    EditingSheet& sheet() { return m_session.sheet(); }
    QString bendTypeFolder() const { return m_bendTypeFolder; }
    // The print job windows, one for the whole run, so that a printer picked in one job stays for the next.
    PrintWindows& printWindows();
    void setPrintWindows(std::unique_ptr<PrintWindows> windows) { m_printWindows = std::move(windows); }

    // Event handlers.
    void List1_Click();
    void vaSpread1_GotFocus();
    void vaSpread1_Change(int col, int row);
    void cmdCreateandeditnew_Click();
    void cmdDeletebendtype_Click();
    void cmdImportandmergebendtypefile_Click();
    void cmdCopytofloppy_Click();
    void cmdPrintbendtype_Click();
    // F1: the help text in a box, for whoever cannot see it below the grid.
    void showHelp();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    // With no drive C: for the suite: offers to make one. False when the program must end.
    bool firstInstallation();
    void layoutLowerPart();
    void fitHelpText();
    void alert();
    void tell(const QList<EntryNotice>& notices);
    enum class CloseChoice { Retry, CloseWithoutSaving, KeepOpen };
    CloseChoice askAfterFailedCloseSave();
    // After a save whose merge took bend types from the file: the list and grid show the merged library.
    void takeMerged(const LibraryEditSession::SaveOutcome& saved);
    void leaveEditing();
    // What a click on the entry of `code` (trimmed) does, once the list's guard is taken.
    void pickEntry(const QString& code);
    // A command ends by giving the grid the focus.
    void focusGrid();
    // Hands a daily backup that a load found due to the worker; `tell` shows its failure when it ends.
    void startBackup(std::optional<LibraryBackup>& due, bool tell);
    // At closing: waits for the backups still being made, asking the user when one takes long.
    void finishBackups();

    Program& m_program;
    ModalRunner& m_modal;
    SearchWindowOpener& m_searchWindow;
    LibraryEditSession m_session;
    QString m_bendTypeFolder;
    bool m_inListClick = false;
    bool m_closing = false;
    QString m_lastSaveError;
    // A save that writes back what a damaged file lost, once the user agreed: not asked again.
    bool m_writingBack = false;
    std::unique_ptr<PrintWindows> m_printWindows;
    BackgroundBackups m_backups;
    ListFindingsCheck* m_listFindings = nullptr;

    BendTypeList* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    SpreadGrid* vaSpread1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdCreateandeditnew = nullptr;
    QPushButton* cmdImportandmergebendtypefile = nullptr;
    QPushButton* cmdDeletebendtype = nullptr;
    QPushButton* cmdCopytofloppy = nullptr;
    QPushButton* cmdPrintbendtype = nullptr;
};
