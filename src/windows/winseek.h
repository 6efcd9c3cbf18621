#pragma once

#include "platform/userdialogs.h"
#include "state/searchwindowopener.h"

#include <QDialog>
#include <QSet>

class DriveList;
class FileList;
class FolderList;
class ModalRunner;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The most entries the found-files list takes. Past it the search ends with a message; the files found so
// far stay listed.
inline constexpr int kFoundFilesLimit = 32767;

// The drive and folder search window: browse drives and folders, see the files of a folder that match the
// search criteria, and search a folder's whole tree for them. The caller hands in the request, shows the
// window modally, then reads result(): the folder of its file list and the selected file as it closed.
class winseek : public QDialog {
    Q_OBJECT
public:
    // The message boxes tell the user how a search ended.
    explicit winseek(UserDialogs& dialogs, QWidget* parent = nullptr);

    // Sets the caption, the criteria, the drive and the folder; a drive or folder that does not exist is
    // left as the window had it.
    void setRequest(const SearchRequest& request);
    SearchResult result() const { return m_result; }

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

    UserDialogs& m_dialogs;
    SearchResult m_result;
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

// Shows a winseek through the modal runner given.
class WinseekOpener : public SearchWindowOpener {
public:
    WinseekOpener(ModalRunner& modal, UserDialogs& dialogs, QWidget* parent = nullptr)
        : m_modal(modal)
        , m_dialogs(dialogs)
        , m_parent(parent)
    {
    }
    SearchResult open(const SearchRequest& request) override;

private:
    ModalRunner& m_modal;
    UserDialogs& m_dialogs;
    QWidget* m_parent;
};
