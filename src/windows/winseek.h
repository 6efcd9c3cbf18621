#pragma once

#include "platform/userdialogs.h"
#include "state/searchwindowopener.h"

#include <QDialog>
#include <QSet>

class DriveList;
class FileList;
class FolderList;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
struct Program;

// The most entries the found-files list takes. Past it the search ends with a message; the files found so
// far stay listed.
inline constexpr int kFoundFilesLimit = 32767;

// The drive and folder search window: browse drives and folders, see the files of a folder that match the
// search criteria, and search a folder's whole tree for them. It starts from program.searchRequest and,
// when it closes, leaves the folder of its file list and the selected file in program.searchResult.
class winseek : public QDialog {
    Q_OBJECT
public:
    explicit winseek(Program& program, QWidget* parent = nullptr);

    // A smaller list limit (at least 1) ends a search sooner.
    void setFoundFilesLimit(int limit);
    bool searching() const { return m_searching; }

    void done(int result) override;

private:
    void Form_Load();
    void Form_Unload();
    void drvList_Change();
    void dirList_Change();
    void dirList_LostFocus();
    void txtSearchSpec_Change();
    void txtSearchSpec_GotFocus(Qt::FocusReason reason);
    void cmdSearch_Click();
    void cmdExit_Click();
    void lstFoundFiles_DblClick(const QString& foundFile);

    void reset();
    // Searches the tree of the open folder; true when a Cancel abandoned it.
    bool treeSearch(const QString& returnTo);
    bool openDuringSearch(const QString& folder);
    void addFoundFiles();
    void endSearch(const QString& message, DialogIcon icon);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    Program& m_program;
    QWidget* Picture1;
    QLineEdit* txtSearchSpec;
    QLabel* lblCriteria;
    DriveList* drvList;
    FolderList* dirList;
    FileList* filList;
    QWidget* Picture2;
    QLabel* lblfound;
    QLabel* lblCount;
    QListWidget* lstFoundFiles;
    QPushButton* cmdSearch;
    QPushButton* cmdExit;

    bool SearchRunning = false;
    bool m_searching = false;
    // Set when a full list or a failure ends the whole search, not just one branch.
    bool m_searchEnded = false;
    int m_closeResult = -1;
    int m_foundCount = 0;
    int m_foundLimit = kFoundFilesLimit;
    QSet<QString> m_searched;
};

// Shows a winseek through the program's modal runner.
class WinseekOpener : public SearchWindowOpener {
public:
    explicit WinseekOpener(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void open(Program& program) override;

private:
    QWidget* m_parent;
};
