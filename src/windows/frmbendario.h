#pragma once

#include "editor/bendtypelibrary.h"
#include "editor/editingsheet.h"
#include "editor/librarybackup.h"
#include "editor/sharedlibrary.h"
#include "windows/bendtypelist.h"
#include "windows/printwindows.h"

#include <QWidget>

#include <deque>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class SearchWindowOpener;
class SingleInstance;
class SpreadGrid;
struct Program;

// The main window: the bend type list, the grid that edits one bend type through the editing sheet,
// and the library commands.
class frmBendario : public QWidget {
    Q_OBJECT
public:
    frmBendario(Program& program, SearchWindowOpener& searchWindow, QWidget* parent = nullptr);
    ~frmBendario() override;

    // Start-up. False when the program must end at once (another instance runs).
    bool Form_Load(SingleInstance& instance);

    // Window methods that the commands share.
    void btlistregenerate();
    void newfile();
    void setupgrid();
    void btxtogrid();
    void savearraytobtx();
    void gridtodata();
    QString zcelltext(int row, int col) const;
    void vaspread1formatcell(int col, int row, const QString& text);
    // Saves the library and clears the sheet's values; tells the user when the file could not be written.
    bool Saveandrefresh();

    // The grid's undo history starts afresh from the grid, sheet and records as they now stand. Call it
    // whenever something other than a grid edit changes what the grid shows or the library's records.
    void resetEditHistory();
    void undoEdit();
    void redoEdit();
    bool canUndoEdit() const { return !m_undo.empty(); }
    bool canRedoEdit() const { return !m_redo.empty(); }

    // Asks for a code and picks its list entry as a click on it would; `typed` starts the answer.
    void goToBendType(const QString& typed = QString());

    const QString& CurrentBendType() const { return m_currentBendType; }
    BendTypeLibrary& library() { return m_library; }
    SharedLibraryFile& sharedLibrary() { return m_shared; }
    EditingSheet& sheet() { return m_sheet; }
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void layoutLowerPart();
    void fitHelpText();
    void alert();
    // The library as this editor last read or wrote its file, as a digest: when memory still matches it,
    // a failed save at closing loses nothing.
    void rememberLibraryAsOnFile();
    bool libraryAsOnFile() const;
    enum class CloseChoice { Retry, CloseWithoutSaving, KeepOpen };
    CloseChoice askAfterFailedCloseSave();
    // After a save whose merge took bend types from the file: the list and grid show the merged library.
    void takeMerged(const SharedSaveResult& saved);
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
    SearchWindowOpener& m_searchWindow;
    BendTypeLibrary m_library;
    EditingSheet m_sheet;
    QString m_currentBendType;
    QString m_bendTypeFolder;
    bool m_inListClick = false;
    bool m_closing = false;
    // Set when the library file could not be read: saving the empty library would overwrite it.
    bool m_saveBlocked = false;
    QString m_lastSaveError;
    std::optional<quint64> m_libraryOnFile;
    SharedLibraryFile m_shared;
    // What the last save's merge took out of the library, and who saved the file before it.
    QStringList m_lastRemoved;
    // A save that writes back what a damaged file lost, once the user agreed: not asked again.
    bool m_writingBack = false;
    QString m_lastOtherHost;
    std::unique_ptr<PrintWindows> m_printWindows;
    BackgroundBackups m_backups;

    // What one grid edit changed, each piece before and after: grid cells, sheet lines, records.
    struct EditStep {
        struct Cell {
            int col;
            int row;
            QString before;
            QString after;
        };
        struct Line {
            int line;
            QString before;
            QString after;
        };
        struct Record {
            int index;
            BendTypeRecord before;
            BendTypeRecord after;
        };
        QList<Cell> cells;
        QList<Line> lines;
        QList<Record> records;
        int col = 0;
        int row = 0;
    };
    // The grid, sheet and the records of the bend type shown, as they stand after the last step.
    struct EditState {
        QStringList cells;
        QStringList lines;
        QList<BendTypeRecord> records;
    };
    EditState captureEditState() const;
    void recordEditStep(int col, int row);
    void applyEditStep(const EditStep& step, bool forward);
    EditState m_editState;
    QList<int> m_editedRecords;
    std::deque<EditStep> m_undo;
    std::deque<EditStep> m_redo;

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
