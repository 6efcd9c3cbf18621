/*
 * Drives the file search window end to end on temporary drives C: and D:. A test lays out folders,
 * stores a SearchRequest and passes a script to show(), which runs it on the open window and keeps
 * the SearchResult for checks made after the window has gone. The scripts use real mouse and key
 * events, so focus changes, default buttons and events that arrive in mid-search take part.
 * Derived fixture WinseekOutsideDrives repeats the folder rules with a current folder that lies on
 * no drive. The last tests call the BrowsePaths text functions directly, without a window.
 */
#include "windows/winseek.h"

#include "setup/setupstore.h"

#include "fakes.h"
#include "platform/hostpaths.h"
#include "scriptedmodalrunner.h"
#include "setuptestutil.h"
#include "tempdrives.h"
#include "windows/winseeklists.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Looks a widget up by object name and class. A miss records a non-fatal failure and returns null,
// so the name and T must both fit the window before the result is used.
template <class T> T* Child(QDialog& window, const char* name)
{
    T* w = window.findChild<T*>(QString::fromLatin1(name));
    if (!w)
        ADD_FAILURE() << "no " << name;
    return w;
}

QStringList Entries(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A click that waits in the event queue, as one the user makes while a search runs.
void PostClick(QWidget* button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    // A button counts a click only when a press is followed by a release, so both are queued in
    // that order. postEvent takes ownership of the events, and neither is delivered until
    // something processes the queue.
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The second button argument is the state after the event, hence NoButton on release.
    QCoreApplication::postEvent(
        button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

class WinseekTest : public ::testing::Test {
protected:
    // Makes C:\WORK the current folder for each test. That is why a request for a missing folder
    // on C:, or a Reset, is expected to end in C:\WORK.
    WinseekTest() { drives.enterFolder(u"C:\\WORK"_s); }

    void request(const QString& drive, const QString& folder, const QString& criteria = u"*.*"_s)
    {
        // The fields are title, criteria, drive and folder, in that order, which is not the order
        // of this method's parameters.
        m_request = {u"Find files"_s, criteria, drive, folder};
    }
    // Shows the window through the opener and runs `script` on it while it is open.
    void show(std::function<void(winseek&)> script)
    {
        // The script is only queued here; it runs inside opener.open() below. Waiting for the
        // window to become active matters because focus checks and key presses are unreliable in
        // an inactive window. The cast is unchecked and relies on the opener showing a winseek.
        runner.push([script](QDialog& d) {
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            script(static_cast<winseek&>(d));
        });
        m_result = opener.open(m_request);
        // Proves that the script really ran: if the window never opened, the expectations inside
        // it would be skipped without a failure.
        EXPECT_EQ(runner.runs, 1);
    }
    void files(const QString& folder, const QStringList& names)
    {
        drives.makeFolder(folder);
        for (const QString& name : names)
            drives.writeFile(folder + u'\\' + name, "x");
    }
    QString result() const { return m_result.SearchResult; }
    QString resultFile() const { return m_result.SearchResultFile; }

    // The members are built in this order and destroyed in reverse. The drives exist before the
    // program and the window code, and opener must stay below runner and t, because it is built
    // from both.
    TempDrives drives{u"CD"_s};
    TestProgram t;
    ScriptedModalRunner runner;
    WinseekOpener opener{runner, t.dialogs};
    SearchRequest m_request;
    SearchResult m_result;
};

// One row of the Okay tests. The name goes into the failure trace; expected is the folder returned
// when Okay is pressed with nothing changed.
struct OkayCase {
    const char* name;
    QString drive;
    QString folder;
    QString expected;
};

TEST_F(WinseekTest, OkayUntouchedGivesTheRequestedFolder)
{
    drives.makeFolder(u"C:\\KORDEX\\DATA"_s);
    drives.makeFolder(u"D:\\KORDEX"_s);
    // The result is a full folder spelled as on disk, without a trailing separator unless it is a
    // root: c:\kordex\data gives C:\KORDEX\DATA. A missing folder falls back to the current folder
    // of its drive, which is C:\WORK on C: and the root on D:, where no folder was entered. A
    // missing drive falls back to the current folder.
    const std::vector<OkayCase> cases = {
        {"folder that exists", u"C:"_s, u"C:\\KORDEX\\"_s, u"C:\\KORDEX"_s},
        {"spelled in another case", u"c:"_s, u"c:\\kordex\\data"_s, u"C:\\KORDEX\\DATA"_s},
        {"rooted on the current drive", QString(), u"\\KORDEX\\"_s, u"C:\\KORDEX"_s},
        {"missing folder: the current folder", u"C:"_s, u"C:\\NOPE\\"_s, u"C:\\WORK"_s},
        {"missing drive and folder", u"Q:"_s, u"Q:\\KORDEX\\"_s, u"C:\\WORK"_s},
        {"another drive, missing folder: its root", u"D:"_s, u"D:\\NOPE\\"_s, u"D:\\"_s},
        {"another drive", u"D:"_s, u"D:\\KORDEX\\"_s, u"D:\\KORDEX"_s},
    };
    for (const OkayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // show() expects a count of exactly 1, so every pass has to start from zero.
        runner.runs = 0;
        request(c.drive, c.folder, u"KORDEX"_s);
        show([&](winseek& w) {
            EXPECT_EQ(w.windowTitle(), u"Find files"_s);
            EXPECT_EQ(Child<QLineEdit>(w, "txtSearchSpec")->text(), u"KORDEX"_s);
            QTest::mouseClick(Child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
            // Okay hides the window within the click itself, before the script returns.
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(result(), c.expected);
        EXPECT_EQ(resultFile(), QString());
    }
}

TEST_F(WinseekTest, ControlsCarryTheirCaptions)
{
    request(u"C:"_s, u"C:\\WORK"_s);
    show([](winseek& w) {
        EXPECT_EQ(Child<QLabel>(w, "lblCriteria")->text(), u"Search &Criteria:"_s);
        EXPECT_EQ(Child<QLabel>(w, "lblfound")->text(), u"&Files Found:"_s);
        EXPECT_EQ(Child<QLabel>(w, "lblCount")->text(), u"0"_s);
        EXPECT_EQ(Child<QPushButton>(w, "cmdSearch")->text(), u"&Search"_s);
        // Return pressed in the folder list goes to the default button, which the test of the
        // highlighted subfolder depends on.
        EXPECT_TRUE(Child<QPushButton>(w, "cmdSearch")->isDefault());
        EXPECT_EQ(Child<QPushButton>(w, "cmdExit")->text(), u"O&kay"_s);
        // Picture1 and Picture2 take turns: the first is visible while browsing, the second once a
        // search has listed its results. Other tests read the state of the window from this pair.
        EXPECT_TRUE(Child<QWidget>(w, "Picture1")->isVisible());
        EXPECT_FALSE(Child<QWidget>(w, "Picture2")->isVisible());
        EXPECT_EQ(Child<QListWidget>(w, "dirList")->accessibleName(), u"Folders"_s);
        EXPECT_EQ(w.size(), QSize(535, 243));
        auto* drv = Child<QComboBox>(w, "drvList");
        // ASSERT leaves only this lambda, which is enough to keep itemText from being checked on a
        // list of the wrong length.
        ASSERT_EQ(drv->count(), 2);
        EXPECT_EQ(drv->itemText(0), u"C:"_s);
        EXPECT_EQ(drv->itemText(1), u"D:"_s);
    });
}

TEST_F(WinseekTest, FileListShowsTheMatchingFilesAndThePickedOneIsReturned)
{
    files(u"C:\\KORDEX"_s, {u"A.TXT"_s, u"B.DAT"_s, u"c.txt"_s, u"README"_s});
    request(u"C:"_s, u"C:\\KORDEX"_s, u"*.txt"_s);
    show([](winseek& w) {
        auto* fil = Child<QListWidget>(w, "filList");
        // Case is ignored on both sides, so *.txt takes A.TXT as well as c.txt.
        EXPECT_EQ(Entries(fil), (QStringList{u"A.TXT"_s, u"c.txt"_s}));
        auto* spec = Child<QLineEdit>(w, "txtSearchSpec");
        spec->clear();
        QTest::keyClicks(spec, u"*.dat;readme.*"_s);
        // The list follows the typing without a button press. The semicolon separates two
        // patterns, and readme.* also takes README, which has no extension.
        EXPECT_EQ(Entries(fil), (QStringList{u"B.DAT"_s, u"README"_s}));
        // Item views receive mouse events on their viewport, and visualItemRect gives viewport
        // coordinates, so the click goes there and not to the list widget.
        QTest::mouseClick(fil->viewport(), Qt::LeftButton, {}, fil->visualItemRect(fil->item(0)).center());
        QTest::mouseClick(Child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
    });
    EXPECT_EQ(result(), u"C:\\KORDEX"_s);
    // The file comes back as a bare name; its folder is in the other field.
    EXPECT_EQ(resultFile(), u"B.DAT"_s);
}

TEST_F(WinseekTest, SearchCriteriaSelectedOnFocus)
{
    request(u"C:"_s, u"C:\\WORK"_s, u"KORDEX"_s);
    show([](winseek& w) {
        auto* spec = Child<QLineEdit>(w, "txtSearchSpec");
        // Focus is put elsewhere first, so that the click below is what brings it to the edit
        // field.
        Child<QListWidget>(w, "dirList")->setFocus();
        QTest::mouseClick(spec, Qt::LeftButton, {}, QPoint(5, spec->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_TRUE(spec->hasFocus());
        // A mouse press in a line edit normally places the cursor and drops the selection. The
        // text must still be selected after the click and its pending events are done.
        EXPECT_EQ(spec->selectedText(), u"KORDEX"_s);
    });
}

TEST_F(WinseekTest, HighlightedSubfolderIsOpenedBeforeAnySearch)
{
    files(u"C:\\KORDEX\\DATA"_s, {u"d.txt"_s});
    drives.makeFolder(u"C:\\KORDEX\\SYSTEM"_s);
    request(u"C:"_s, u"C:\\KORDEX"_s);
    show([](winseek& w) {
        auto* dir = Child<FolderList>(w, "dirList");
        dir->setFocus();
        QTest::keyClick(dir, Qt::Key_Down);
        // Moving the highlight does not open a folder: highlighted() is already the subfolder
        // while path() still names the parent. This difference decides what the next Return does.
        EXPECT_EQ(dir->highlighted(), u"C:\\KORDEX\\DATA"_s);
        EXPECT_EQ(dir->path(), u"C:\\KORDEX"_s);

        QTest::keyClick(dir, Qt::Key_Return); // the default button: Search
        // With the highlight away from the open folder, Search only opens the highlighted one. Now
        // both are the same, so the second Return can search.
        EXPECT_EQ(dir->path(), u"C:\\KORDEX\\DATA"_s);
        EXPECT_FALSE(Child<QWidget>(w, "Picture2")->isVisible());
        EXPECT_EQ(Child<QPushButton>(w, "cmdSearch")->text(), u"&Search"_s);
        EXPECT_EQ(Entries(Child<QListWidget>(w, "filList")), QStringList{u"d.txt"_s});

        QTest::keyClick(dir, Qt::Key_Return); // now it searches
        EXPECT_TRUE(Child<QWidget>(w, "Picture2")->isVisible());
        EXPECT_EQ(Entries(Child<QListWidget>(w, "lstFoundFiles")), QStringList{u"C:\\KORDEX\\DATA\\d.txt"_s});
    });
}

TEST_F(WinseekTest, LeavingTheFolderListOpensTheHighlightedFolder)
{
    drives.makeFolder(u"C:\\KORDEX\\DATA"_s);
    request(u"C:"_s, u"C:\\KORDEX"_s);
    show([](winseek& w) {
        auto* dir = Child<FolderList>(w, "dirList");
        QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, dir->visualItemRect(dir->item(2)).center());
        EXPECT_EQ(dir->path(), u"C:\\KORDEX"_s);
        // Clicking Okay takes the focus from the list, and that opens the highlighted folder
        // before the result is taken.
        QTest::mouseClick(Child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
    });
    EXPECT_EQ(result(), u"C:\\KORDEX\\DATA"_s);
}

TEST_F(WinseekTest, DriveListMovesTheFolderList)
{
    drives.makeFolder(u"D:\\JOBS"_s);
    request(u"C:"_s, u"C:\\WORK"_s);
    show([](winseek& w) {
        auto* drv = Child<QComboBox>(w, "drvList");
        drv->setFocus();
        QTest::keyClick(drv, Qt::Key_Down);
        // Nothing was entered on D:, so choosing the drive opens its root.
        EXPECT_EQ(Child<FolderList>(w, "dirList")->path(), u"D:\\"_s);
        EXPECT_EQ(Child<FolderList>(w, "dirList")->subfolders(), QStringList{u"D:\\JOBS"_s});
    });
    // The script never presses Okay, yet the result carries the folder that was open at the end.
    EXPECT_EQ(result(), u"D:\\"_s);
}

TEST_F(WinseekTest, SearchListsEachFoldersSubfoldersBeforeItsFiles)
{
    files(u"C:\\S"_s, {u"s1.txt"_s, u"s2.txt"_s, u"notes.doc"_s});
    files(u"C:\\S\\A"_s, {u"a.txt"_s, u"skip.dat"_s});
    files(u"C:\\S\\A\\A1"_s, {u"x.txt"_s});
    files(u"C:\\S\\B"_s, {u"b.txt"_s});
    request(u"C:"_s, u"C:\\S"_s, u"*.txt"_s);
    show([](winseek& w) {
        auto* search = Child<QPushButton>(w, "cmdSearch");
        QTest::mouseClick(search, Qt::LeftButton);
        // Subfolders are searched last to first, each completely before the files of its parent.
        // From S that gives B, then A with A1 ahead of its own a.txt, and S itself last, with
        // files in name order. notes.doc and skip.dat do not match, which leaves 5.
        EXPECT_EQ(Entries(Child<QListWidget>(w, "lstFoundFiles")),
            (QStringList{u"C:\\S\\B\\b.txt"_s, u"C:\\S\\A\\A1\\x.txt"_s, u"C:\\S\\A\\a.txt"_s, u"C:\\S\\s1.txt"_s,
                u"C:\\S\\s2.txt"_s}));
        EXPECT_EQ(Child<QLabel>(w, "lblCount")->text(), u"5"_s);
        EXPECT_TRUE(Child<QWidget>(w, "Picture2")->isVisible());
        EXPECT_FALSE(Child<QWidget>(w, "Picture1")->isVisible());
        EXPECT_EQ(search->text(), u"&Reset"_s);
        EXPECT_TRUE(search->hasFocus());
        EXPECT_EQ(Child<QPushButton>(w, "cmdExit")->text(), u"O&kay"_s);
        // The search visits other folders but leaves the folder list where it started.
        EXPECT_EQ(Child<FolderList>(w, "dirList")->path(), u"C:\\S"_s);

        QTest::mouseClick(search, Qt::LeftButton); // Reset
        EXPECT_TRUE(Child<QListWidget>(w, "lstFoundFiles")->count() == 0);
        EXPECT_EQ(Child<QLabel>(w, "lblCount")->text(), u"0"_s);
        EXPECT_TRUE(Child<QWidget>(w, "Picture1")->isVisible());
        EXPECT_FALSE(Child<QWidget>(w, "Picture2")->isVisible());
        EXPECT_EQ(search->text(), u"&Search"_s);
        EXPECT_TRUE(Child<QLineEdit>(w, "txtSearchSpec")->hasFocus());
        // Reset goes to the current folder, not back to the requested C:\S.
        EXPECT_EQ(Child<FolderList>(w, "dirList")->path(), u"C:\\WORK"_s);
    });
}

TEST_F(WinseekTest, SearchFromADriveRootJoinsWithoutADoubledSeparator)
{
    files(u"D:\\"_s, {u"root.txt"_s});
    files(u"D:\\SUB"_s, {u"sub.txt"_s});
    request(u"D:"_s, u"D:\\"_s, u"*.txt"_s);
    show([](winseek& w) {
        QTest::mouseClick(Child<QPushButton>(w, "cmdSearch"), Qt::LeftButton);
        EXPECT_EQ(
            Entries(Child<QListWidget>(w, "lstFoundFiles")), (QStringList{u"D:\\SUB\\sub.txt"_s, u"D:\\root.txt"_s}));
    });
}

TEST_F(WinseekTest, NothingFoundShowsTheResultPanelWithZero)
{
    files(u"C:\\S\\A"_s, {u"a.txt"_s});
    request(u"C:"_s, u"C:\\S"_s, u"*.zzz"_s);
    show([](winseek& w) {
        QTest::mouseClick(Child<QPushButton>(w, "cmdSearch"), Qt::LeftButton);
        // An empty result still switches panels, so the outcome is a visible zero.
        EXPECT_TRUE(Child<QWidget>(w, "Picture2")->isVisible());
        EXPECT_EQ(Child<QLabel>(w, "lblCount")->text(), u"0"_s);
        EXPECT_EQ(Child<QListWidget>(w, "lstFoundFiles")->count(), 0);
    });
}

TEST_F(WinseekTest, CancelStopsAtTheNextFolderAndKeepsWhatWasFound)
{
    files(u"C:\\S"_s, {u"s.txt"_s});
    files(u"C:\\S\\A"_s, {u"a.txt"_s});
    files(u"C:\\S\\B"_s, {u"b.txt"_s});
    files(u"C:\\S\\B\\B1"_s, {u"b1.txt"_s});
    files(u"C:\\S\\B\\B2"_s, {u"b2.txt"_s});
    request(u"C:"_s, u"C:\\S"_s);
    show([](winseek& w) {
        auto* found = Child<QListWidget>(w, "lstFoundFiles");
        auto* exit = Child<QPushButton>(w, "cmdExit");
        QStringList exitCaptions;
        // The handler runs inside the search, each time a file is listed, which lets the test act
        // in the middle of it and record the caption at that moment.
        QObject::connect(found->model(), &QAbstractItemModel::rowsInserted, found, [&] {
            exitCaptions << exit->text();
            // Only the first file posts the click; a second one would still be waiting when the
            // button reads Okay again, and would close the window.
            if (found->count() == 1)
                PostClick(exit);
        });
        QTest::mouseClick(Child<QPushButton>(w, "cmdSearch"), Qt::LeftButton);

        // B2 found its file; the click reached the search on entering B1. B ends there, unlisted; the start
        // folder still lists its own file; A is never entered.
        EXPECT_EQ(Entries(found), (QStringList{u"C:\\S\\B\\B2\\b2.txt"_s, u"C:\\S\\s.txt"_s}));
        // One caption for each listed file. The button still reads Cancel for s.txt, listed after
        // the click, because the search is still unwinding.
        EXPECT_EQ(exitCaptions, (QStringList{u"Cancel"_s, u"Cancel"_s}));
        EXPECT_EQ(Child<QLabel>(w, "lblCount")->text(), u"2"_s);
        EXPECT_EQ(Child<QPushButton>(w, "cmdSearch")->text(), u"&Reset"_s);
        EXPECT_EQ(exit->text(), u"O&kay"_s);
        EXPECT_EQ(Child<FolderList>(w, "dirList")->path(), u"C:\\S"_s);
        // The button that closes the window as Okay only stops the search as Cancel.
        EXPECT_TRUE(w.isVisible());
    });
}

TEST_F(WinseekTest, FullListEndsTheWholeSearchWithOneMessage)
{
    files(u"C:\\S"_s, {u"s.txt"_s});
    files(u"C:\\S\\A"_s, {u"a1.txt"_s, u"a2.txt"_s, u"a3.txt"_s});
    files(u"C:\\S\\B"_s, {u"b1.txt"_s, u"b2.txt"_s});
    request(u"C:"_s, u"C:\\S"_s);
    show([](winseek& w) {
        // The small limit has to be set before the search. B fills two places and a1.txt the
        // third. Unlike Cancel, a full list ends every level at once, so s.txt of the start folder
        // is not listed either.
        w.setFoundFilesLimit(3);
        QTest::mouseClick(Child<QPushButton>(w, "cmdSearch"), Qt::LeftButton);
        EXPECT_EQ(Entries(Child<QListWidget>(w, "lstFoundFiles")),
            (QStringList{u"C:\\S\\B\\b1.txt"_s, u"C:\\S\\B\\b2.txt"_s, u"C:\\S\\A\\a1.txt"_s}));
        EXPECT_EQ(Child<QLabel>(w, "lblCount")->text(), u"3"_s);
        EXPECT_EQ(Child<QPushButton>(w, "cmdSearch")->text(), u"&Reset"_s);
    });
    // The search ends through several folder levels, but the message must appear just once.
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(t.dialogs.shown[0].text, u"You've filled the list box. Abandoning search..."_s);
    EXPECT_EQ(t.dialogs.shown[0].buttons, DialogButtons::Ok);
}

TEST_F(WinseekTest, FolderLostDuringASearchEndsItWithTheReason)
{
    files(u"C:\\S"_s, {u"s.txt"_s});
    files(u"C:\\S\\A"_s, {u"a.txt"_s});
    files(u"C:\\S\\B"_s, {u"b.txt"_s});
    request(u"C:"_s, u"C:\\S"_s);
    const QString hostA = drives.host(u"C:\\S\\A"_s);
    show([&](winseek& w) {
        auto* found = Child<QListWidget>(w, "lstFoundFiles");
        // B is searched first, so A disappears from the host disk when b.txt is listed, after the
        // search has already started. Entering A then fails, which ends everything: s.txt is not
        // listed.
        QObject::connect(
            found->model(), &QAbstractItemModel::rowsInserted, found, [&] { QDir(hostA).removeRecursively(); });
        QTest::mouseClick(Child<QPushButton>(w, "cmdSearch"), Qt::LeftButton);
        EXPECT_EQ(Entries(found), QStringList{u"C:\\S\\B\\b.txt"_s});
        EXPECT_EQ(Child<QPushButton>(w, "cmdSearch")->text(), u"&Reset"_s);
        EXPECT_EQ(Child<QPushButton>(w, "cmdExit")->text(), u"O&kay"_s);
        EXPECT_TRUE(w.isVisible());
    });
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    // Only the start of the text is compared, as more may follow the reason.
    EXPECT_TRUE(t.dialogs.shown[0].text.startsWith(u"Could not open the folder C:\\S\\A: the folder does not exist."_s))
        << t.dialogs.shown[0].text.toStdString();
}

TEST_F(WinseekTest, ClosingDuringASearchStopsItAndCloses)
{
    files(u"C:\\S\\A"_s, {u"a.txt"_s});
    files(u"C:\\S\\B"_s, {u"b.txt"_s});
    request(u"C:"_s, u"C:\\S"_s);
    show([](winseek& w) {
        auto* found = Child<QListWidget>(w, "lstFoundFiles");
        // The close event is posted, not sent, so it reaches the window only when the running
        // search processes events. By then b.txt is listed, and a.txt is never reached, which
        // gives the count of 1.
        QObject::connect(found->model(), &QAbstractItemModel::rowsInserted, found,
            [&] { QCoreApplication::postEvent(&w, new QCloseEvent); });
        QTest::mouseClick(Child<QPushButton>(w, "cmdSearch"), Qt::LeftButton);
        EXPECT_EQ(found->count(), 1);
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_FALSE(result().isEmpty());
}

TEST_F(WinseekTest, LinkBackIntoTheTreeIsNotFollowed)
{
    files(u"C:\\S\\A"_s, {u"a.txt"_s});
    // The link inside A points back to S. If it were followed, a.txt would turn up again below
    // A\loop, one level deeper each time round.
    ASSERT_TRUE(QFile::link(drives.host(u"C:\\S"_s), drives.host(u"C:\\S\\A"_s) + u"/loop"_s));
    request(u"C:"_s, u"C:\\S"_s);
    show([](winseek& w) {
        QTest::mouseClick(Child<QPushButton>(w, "cmdSearch"), Qt::LeftButton);
        EXPECT_EQ(Entries(Child<QListWidget>(w, "lstFoundFiles")), QStringList{u"C:\\S\\A\\a.txt"_s});
    });
}

TEST_F(WinseekTest, DataDriveQuestionAtStartUpUsesTheWindow)
{
    drives.makeFolder(u"D:\\KORDEX\\DATA"_s);
    drives.writeFile(u"C:\\KORDEX\\SYSTEM\\PARMS.TXT"_s,
        SheetText(519, {{1, u"C:"_s}, {2, u"C:"_s}, {518, u"Y"_s}, {519, u"D:"_s}}));
    t.dialogs.answer(DialogAnswer::Yes);
    // The script is pushed straight to the runner because ReadProgramSetup opens the window
    // itself, through the same opener. Answers and scripts must both be queued before that call.
    runner.push([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"Browse for DATA DRIVE"_s);
        EXPECT_EQ(Child<FolderList>(d, "dirList")->path(), u"D:\\KORDEX"_s);
        EXPECT_EQ(Child<QLineEdit>(d, "txtSearchSpec")->text(), u"KORDEX"_s);
        QTest::mouseClick(Child<QPushButton>(d, "cmdExit"), Qt::LeftButton);
    });
    const SetupReadOutcome outcome = ReadProgramSetup(t.program, opener);
    EXPECT_EQ(runner.runs, 1);
    EXPECT_TRUE(outcome.written);
    // The window is left at D:\KORDEX, but only its drive is stored.
    EXPECT_EQ(t.settings().DataDrive, u"D:"_s);
    EXPECT_EQ(t.dialogs.shown.back().title, u"DATA DRIVE is D:"_s);
}

// One row of the pattern test below; patterns may hold several, separated by semicolons.
struct PatternCase {
    const char* name;
    QString fileName;
    QString patterns;
    bool matches;
};

TEST_F(WinseekTest, DoubleClickOnAFoundFileOpensItsFolder)
{
    files(u"C:\\S"_s, {u"s.txt"_s});
    files(u"C:\\S\\A"_s, {u"a.txt"_s, u"b.txt"_s});
    request(u"C:"_s, u"C:\\S"_s, u"*.txt"_s);
    show([](winseek& w) {
        QTest::mouseClick(Child<QPushButton>(w, "cmdSearch"), Qt::LeftButton);
        auto* found = Child<QListWidget>(w, "lstFoundFiles");
        // The script stops here if the list differs, since the clicks below need row 1 to be
        // b.txt.
        ASSERT_EQ(Entries(found), (QStringList{u"C:\\S\\A\\a.txt"_s, u"C:\\S\\A\\b.txt"_s, u"C:\\S\\s.txt"_s}));
        const QPoint at = found->visualItemRect(found->item(1)).center();
        QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, at);
        // The double click returns to the browsing panel, opens the file's folder and picks the
        // file there, so Okay can then return both A and b.txt.
        QTest::mouseDClick(found->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(Child<QWidget>(w, "Picture1")->isVisible());
        EXPECT_FALSE(Child<QWidget>(w, "Picture2")->isVisible());
        EXPECT_EQ(Child<FolderList>(w, "dirList")->path(), u"C:\\S\\A"_s);
        EXPECT_EQ(Child<QPushButton>(w, "cmdSearch")->text(), u"&Search"_s);
        QTest::mouseClick(Child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
    });
    EXPECT_EQ(result(), u"C:\\S\\A"_s);
    EXPECT_EQ(resultFile(), u"b.txt"_s);
}

// Started from a folder outside the drives folder, as a desktop entry, a terminal or `make run` starts it.
class WinseekOutsideDrives : public WinseekTest {
protected:
    // The base constructor has already entered C:\WORK; this replaces it with a host folder whose
    // name has no drive colon. EXPECT is used because ASSERT cannot return from a constructor.
    WinseekOutsideDrives()
    {
        EXPECT_TRUE(QDir::setCurrent(outside.path()));
        EXPECT_FALSE(HostPaths::currentFolder().contains(u':'));
    }
    QTemporaryDir outside;
};

TEST_F(WinseekOutsideDrives, OkayAlwaysGivesANamedFolder)
{
    drives.makeFolder(u"C:\\KORDEX"_s);
    drives.makeFolder(u"D:\\KORDEX"_s);
    const std::vector<OkayCase> cases = {
        {"folder that exists", u"C:"_s, u"C:\\KORDEX\\"_s, u"C:\\KORDEX"_s},
        {"rooted, on drive C:", QString(), u"\\KORDEX\\"_s, u"C:\\KORDEX"_s},
        {"missing folder: the root of C:", u"C:"_s, u"C:\\NOPE\\"_s, u"C:\\"_s},
        {"missing drive and folder: the root of C:", u"Q:"_s, u"Q:\\KORDEX\\"_s, u"C:\\"_s},
        {"nothing requested", QString(), QString(), u"C:\\"_s},
        {"another drive, missing folder: its root", u"D:"_s, u"D:\\NOPE\\"_s, u"D:\\"_s},
        {"another drive", u"D:"_s, u"D:\\KORDEX"_s, u"D:\\KORDEX"_s},
    };
    for (const OkayCase& c : cases) {
        SCOPED_TRACE(c.name);
        runner.runs = 0;
        request(c.drive, c.folder);
        show([&](winseek& w) {
            EXPECT_FALSE(Entries(Child<QListWidget>(w, "dirList")).isEmpty());
            QTest::mouseClick(Child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
        });
        EXPECT_EQ(result(), c.expected);
    }
}

TEST_F(WinseekOutsideDrives, EveryDriveCanBeChosen)
{
    drives.makeFolder(u"C:\\JOBS"_s);
    drives.makeFolder(u"D:\\WORK"_s);
    request(u"D:"_s, u"D:\\WORK"_s);
    show([](winseek& w) {
        auto* drv = Child<QComboBox>(w, "drvList");
        auto* dir = Child<FolderList>(w, "dirList");
        drv->setFocus();
        QTest::keyClick(drv, Qt::Key_Up);
        EXPECT_EQ(drv->currentText(), u"C:"_s);
        EXPECT_EQ(dir->path(), u"C:\\"_s);
        EXPECT_TRUE(dir->subfolders().contains(u"C:\\JOBS"_s));
        QTest::keyClick(drv, Qt::Key_Down);
        EXPECT_EQ(drv->currentText(), u"D:"_s);
        // Coming back to D: opens its root, not the D:\WORK that was open before the drive was
        // changed.
        EXPECT_EQ(dir->path(), u"D:\\"_s);
    });
    EXPECT_EQ(result(), u"D:\\"_s);
}

TEST_F(WinseekOutsideDrives, ResetGoesBackToTheRootOfC)
{
    files(u"D:\\S"_s, {u"s.txt"_s});
    request(u"D:"_s, u"D:\\S"_s, u"*.txt"_s);
    show([](winseek& w) {
        auto* search = Child<QPushButton>(w, "cmdSearch");
        QTest::mouseClick(search, Qt::LeftButton);
        EXPECT_EQ(search->text(), u"&Reset"_s);
        QTest::mouseClick(search, Qt::LeftButton);
        // Reset drops the requested D:\S and changes the drive as well, because the fallback here
        // is the root of C:.
        EXPECT_EQ(Child<FolderList>(w, "dirList")->path(), u"C:\\"_s);
        EXPECT_EQ(Child<QComboBox>(w, "drvList")->currentText(), u"C:"_s);
    });
    EXPECT_EQ(result(), u"C:\\"_s);
}

TEST_F(WinseekOutsideDrives, WithoutDriveCTheFirstDriveThatExists)
{
    // Removes the host folder behind C: before the window opens, so that D: is the only drive left
    // to fall back on.
    QDir(drives.host(u"C:\\"_s)).removeRecursively();
    request(u"C:"_s, u"C:\\KORDEX"_s);
    show([](winseek& w) {
        EXPECT_EQ(Child<QComboBox>(w, "drvList")->currentText(), u"D:"_s);
        QTest::mouseClick(Child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
    });
    EXPECT_EQ(result(), u"D:\\"_s);
}

TEST_F(WinseekOutsideDrives, DataDriveQuestionWithAMissingStartDrive)
{
    drives.makeFolder(u"D:\\KORDEX\\DATA"_s);
    drives.writeFile(u"C:\\KORDEX\\SYSTEM\\PARMS.TXT"_s,
        SheetText(519, {{1, u"C:"_s}, {2, u"C:"_s}, {518, u"Y"_s}, {519, u"Q:"_s}}));
    t.dialogs.answer(DialogAnswer::Yes); // browse
    t.dialogs.answer(DialogAnswer::Yes); // try again
    // Okay untouched names drive C:, the usual one; the second time drive D: is chosen.
    runner.push([](QDialog& d) {
        EXPECT_EQ(Child<FolderList>(d, "dirList")->path(), u"C:\\"_s);
        QTest::mouseClick(Child<QPushButton>(d, "cmdExit"), Qt::LeftButton);
    });
    runner.push([](QDialog& d) {
        auto* drv = Child<QComboBox>(d, "drvList");
        drv->setFocus();
        QTest::keyClick(drv, Qt::Key_Down);
        EXPECT_EQ(Child<FolderList>(d, "dirList")->path(), u"D:\\"_s);
        QTest::mouseClick(Child<QPushButton>(d, "cmdExit"), Qt::LeftButton);
    });
    ReadProgramSetup(t.program, opener);
    EXPECT_EQ(runner.runs, 2);
    // At least three messages are needed: the question to browse, the question to try again, which
    // is number 1 below, and the closing confirmation. It also guards that index.
    ASSERT_GE(t.dialogs.shown.size(), 3u);
    EXPECT_EQ(t.dialogs.shown[1].title, u"C: is your usual DATA DRIVE"_s);
    EXPECT_EQ(t.settings().DataDrive, u"D:"_s);
    EXPECT_EQ(t.dialogs.shown.back().title, u"DATA DRIVE is D:"_s);
}

TEST(BrowsePaths, PatternsMatchAsWindowsDoes)
{
    // A dot before a final star may match nothing, so *.* and kordex.* take names without an
    // extension, but a plain KORDEX does not take KORDEX.TXT. A question mark needs exactly one
    // character, spaces around list entries are ignored, brackets are ordinary characters and an
    // empty list takes every name. In the last row the second star has to cover "cab".
    const std::vector<PatternCase> cases = {
        {"star dot star, no extension", u"README"_s, u"*.*"_s, true},
        {"case ignored", u"parms.txt"_s, u"PARMS.TXT"_s, true},
        {"question mark", u"A1.DAT"_s, u"A?.dat"_s, true},
        {"question mark needs a character", u"A.DAT"_s, u"A?.dat"_s, false},
        {"exact name", u"KORDEX"_s, u"KORDEX"_s, true},
        {"exact name, other name", u"KORDEX.TXT"_s, u"KORDEX"_s, false},
        {"name dot star, no extension", u"KORDEX"_s, u"kordex.*"_s, true},
        {"list", u"b.dat"_s, u"*.txt; *.dat"_s, true},
        {"brackets are plain", u"[a].txt"_s, u"[a].txt"_s, true},
        {"brackets are no class", u"a.txt"_s, u"[a].txt"_s, false},
        {"empty list", u"x"_s, QString(), true},
        {"stars", u"abcabd"_s, u"*ab*d"_s, true},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BrowsePaths::matches(c.fileName, c.patterns), c.matches);
    }
}

TEST(BrowsePaths, FullFolderTexts)
{
    TempDrives drives(u"CD"_s);
    // D: gets a current folder and C: has none. So d: alone means D:\WORK\SUB, while c: alone
    // means the root C:\.
    drives.enterFolder(u"D:\\WORK\\SUB"_s);
    EXPECT_EQ(BrowsePaths::fullFolder(u"C:\\A\\..\\B\\.\\C\\"_s), u"C:\\B\\C"_s);
    EXPECT_EQ(BrowsePaths::fullFolder(u"c:"_s), u"C:\\"_s);
    EXPECT_EQ(BrowsePaths::fullFolder(u"d:"_s), u"D:\\WORK\\SUB"_s);
    // A path without a drive uses the current one. A leading separator starts at its root, and
    // ..\X goes up from D:\WORK\SUB to D:\WORK before X is added.
    EXPECT_EQ(BrowsePaths::fullFolder(u"\\KORDEX\\"_s), u"D:\\KORDEX"_s);
    EXPECT_EQ(BrowsePaths::fullFolder(u"..\\X"_s), u"D:\\WORK\\X"_s);
    // A network path keeps its two leading separators and gets no drive.
    EXPECT_EQ(BrowsePaths::fullFolder(u"\\\\srv\\share\\A"_s), u"\\\\srv\\share\\A"_s);
    EXPECT_EQ(BrowsePaths::join(u"C:\\"_s, u"f.txt"_s), u"C:\\f.txt"_s);
    EXPECT_EQ(BrowsePaths::join(u"C:\\A"_s, u"f.txt"_s), u"C:\\A\\f.txt"_s);
}

} // namespace
