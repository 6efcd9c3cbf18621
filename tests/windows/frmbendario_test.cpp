/*
 * Runs the Bendario main window through start-up, picking, saving and closing, and checks what
 * reaches the screen, the library file and the recorded dialogs. The MainWindowTest cases share
 * the fixture's temporary drives, window and scripted dialogs: files go onto the drives first,
 * start or startWithFiles then brings up the window over them, and pick and typeInto act as the
 * user. Messages pile up in t.dialogs.shown, so a test clears that list before a step whose
 * messages it counts. The SecondInstanceStart and WindowRole tests build frmBendario by hand, with
 * a lock of their own or with no start-up at all.
 */
#include "editor/mainlayout.h"
#include "mainwindowfixture.h"
#include "scriptedmodalrunner.h"
#include "util/text.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

TEST(MainLayout, LowerPartFollowsTheWindowHeight)
{
    // At a height of 11520 the grid is 5895 shorter than the window, text1 starts 3015 above the
    // bottom and label3 starts 1440 above it.
    const MainLayout::Lower lower = MainLayout::lowerLayout(11520);
    EXPECT_DOUBLE_EQ(lower.gridHeight, 5625);
    EXPECT_DOUBLE_EQ(lower.text1Top, 8505);
    EXPECT_DOUBLE_EQ(lower.label3Top, 10080);
}

TEST_F(MainWindowTest, ListsTheCodesAsTheSortedListBoxSortsThem)
{
    // The codes tell two orders apart: a plain byte order would put A1 before a0, since capitals
    // come first in ASCII, whereas the list ignores case, compares 1 with 0 and puts a0 first.
    // Short codes come back padded to three characters.
    start({QStringLiteral("H51"), QStringLiteral("7"), QStringLiteral("A1"), QStringLiteral("a0")});
    EXPECT_EQ(listed(),
        (QStringList{QStringLiteral("7  "), QStringLiteral("a0 "), QStringLiteral("A1 "), QStringLiteral("H51")}));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
        QStringLiteral("Currently Editing Bend Type : None"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KORDEX - BENDARIO Bend Type Library"));
}

// The stored codes of the library in the list's order, found by sorting them the slow way.
QStringList SortedAsTheList(const BendTypeLibrary& library)
{
    // Records count from 1. The sort is stable, so codes that neither lists before the other stay
    // in library order. The comparison is BendTypeList's own, so tests built on this check how the
    // list arranges its entries by that rule, not the rule itself.
    QStringList codes;
    for (int i = 1; i <= library.count(); ++i)
        codes << library[i].typeName();
    std::stable_sort(codes.begin(), codes.end(), BendTypeList::listsBefore);
    return codes;
}

TEST_F(MainWindowTest, EveryByteOfACodeSortsAsTheSortedListBoxSortsIt)
{
    // Each byte first, in the middle and last, beside its own capital and small letter.
    QByteArray bytes;
    // 256 byte values in four shapes give 1024 records. For b = 0x42 the codes are BAx, ABx, aB
    // with a space, and AxB. Building them from char(b) keeps the zero byte as a real character of
    // the code.
    for (int b = 0; b < 256; ++b) {
        for (const QByteArray& code : {QByteArray(1, char(b)) + "Ax", QByteArray("A") + char(b) + 'x',
                 QByteArray("a") + char(b) + ' ', QByteArray("Ax") + char(b)}) {
            QByteArray record(BendTypeRecord::kSize, '\0');
            record.replace(0, 3, code);
            bytes += record;
        }
    }
    drives.writeFile(kParmsPath, SetupSheet());
    drives.writeFile(kLibraryPath, bytes);
    startWithFiles();
    const QStringList expected = SortedAsTheList(window->library());
    QStringList entries;
    for (int row = 0; row < list()->count(); ++row)
        entries << list()->entryText(row);
    EXPECT_EQ(entries, expected);
}

TEST_F(MainWindowTest, ARefillShowsTheLibraryAsItNowIsWithNothingSelected)
{
    start({QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("C1")});
    // Puts new codes into the window's own library and refills the list from it. A code must be
    // three bytes long, as it is copied over the start of the record, and the record is blanked
    // first so that nothing of an earlier round stays in it.
    const auto refillWith = [&](const QList<QByteArray>& codes) {
        BendTypeLibrary& library = window->library();
        library.resize(static_cast<int>(codes.size()));
        for (int i = 1; i <= library.count(); ++i) {
            library[i] = BendTypeRecord();
            const QByteArray& code = codes[i - 1];
            std::copy(code.cbegin(), code.cend(), library[i].bytes().begin());
        }
        window->btlistregenerate();
    };
    // After a start with 3 codes the rounds hold 5, 2 and 4, so the list has to grow, shrink and
    // grow again. Codes with a zero byte state their length, since the literal would otherwise end
    // at that byte.
    const QList<QList<QByteArray>> rounds = {
        {QByteArray("K\0 ", 3), QByteArray("b  "), QByteArray("A  "), QByteArray("Z9 "), QByteArray("k  ")},
        {QByteArray("b  "), QByteArray("\0\0\0", 3)},
        {QByteArray("b  "), QByteArray("x  "), QByteArray("\0Q ", 3), QByteArray("K\0 ", 3)},
    };
    for (const QList<QByteArray>& codes : rounds) {
        // Gives each refill a current row to lose. Row 1 exists every time, as the list holds 3, 5
        // and then 2 entries at this point.
        list()->setCurrentRow(1);
        refillWith(codes);
        const QStringList expected = SortedAsTheList(window->library());
        ASSERT_EQ(list()->count(), expected.size());
        for (int row = 0; row < list()->count(); ++row) {
            EXPECT_EQ(list()->entryText(row), expected[row]);
            // The entry text keeps a zero byte while the shown text has a space in its place. A
            // copy is altered because replace works in place.
            QString shown = expected[row];
            EXPECT_EQ(list()->shownText(row), shown.replace(QChar(u'\0'), QChar(u' ')));
        }
        EXPECT_EQ(list()->selectedRow(), -1);
        EXPECT_EQ(list()->currentRow(), -1);
    }
}

TEST_F(MainWindowTest, StartUpMakesTheBendTypeFolderWithItsParents)
{
    // Starting with no codes puts no library file on the drive, so a file found at the end could
    // only have come from start-up.
    start({});
    EXPECT_TRUE(QDir(drives.host(QStringLiteral("C:\\KORDEX\\DATA\\bendtype"))).exists());
    EXPECT_EQ(window->bendTypeFolder(), QStringLiteral("C:\\KORDEX\\DATA\\bendtype"));
    // Start-up never writes the library.
    EXPECT_FALSE(drives.exists(kLibraryPath));
}

TEST_F(MainWindowTest, PickingAnEntrySavesTheLibraryThenShowsTheBendType)
{
    start({QStringLiteral("A1"), QStringLiteral("H51")});
    pick(QStringLiteral("A1"));
    ASSERT_EQ(window->CurrentBendType(), QStringLiteral("A1"));
    typeInto(2, QStringLiteral("bcd"));
    t.dialogs.shown.clear();

    pick(QStringLiteral("H51"));
    // The edit of A1 reached the file with the switch.
    BendTypeLibrary onDisk;
    ASSERT_TRUE(LoadBendTypeLibrary(onDisk, kLibraryPath, t.settings(), t.clock));
    EXPECT_EQ(TrimAll(onDisk[1].dimLetters()), QStringLiteral("BCD"));
    EXPECT_EQ(window->CurrentBendType(), QStringLiteral("H51"));
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral("Now you can Edit Bend Type File: H51"));
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Bend Type File"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
        QStringLiteral("Currently Editing Custom Bend Type: H51"));
    // Cells are addressed column first: column 2 holds the value, column 1 the caption. H51 has no
    // dimension letters, so the empty cell shows that A1's BCD has left the screen.
    EXPECT_EQ(grid()->text(2, 2), QString());
    EXPECT_EQ(grid()->text(1, 2), QStringLiteral("Dimension Letters for this Type ex BCD  "));
}

TEST_F(MainWindowTest, PickingTheCurrentEntryWritesNothing)
{
    start({QStringLiteral("A1"), QStringLiteral("H51")});
    pick(QStringLiteral("A1"));
    // With the file deleted, a save by the second pick would bring it back, so its absence
    // afterwards shows that none took place.
    QFile::remove(drives.host(kLibraryPath));
    t.dialogs.shown.clear();
    pick(QStringLiteral("A1"));
    EXPECT_FALSE(drives.exists(kLibraryPath));
    ASSERT_FALSE(t.dialogs.shown.empty());
    EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral("A1 is the current Bend Type file!"));
}

TEST_F(MainWindowTest, ASecondClickDuringTheSaveIsIgnored)
{
    // The timer runs out inside the first pick, so pick(C3) is nested in pick(B2). The 150 ms have
    // to fall within the pause for the two to overlap. The window is the timer's context object,
    // so the call is dropped if the window is gone by then.
    start({QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")});
    // While the first click pauses after its save, the user clicks another entry.
    QTimer::singleShot(150, window.get(), [this] { pick(QStringLiteral("C3")); });
    pick(QStringLiteral("B2"));
    EXPECT_EQ(window->CurrentBendType(), QStringLiteral("B2"));
    EXPECT_EQ(t.dialogs.texts(), QStringList{QStringLiteral("Now you can Edit Bend Type File: B2")});
}

TEST_F(MainWindowTest, EnteringTheGridWithNoBendTypeSendsTheUserToTheList)
{
    start({QStringLiteral("A1")});
    // Over the cells of an item view it is the viewport that receives mouse events, so the click
    // goes there, in viewport coordinates.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualItemRect(grid()->item(0, 1)).center());
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Please Choose a Bend Type"));
    EXPECT_EQ(t.dialogs.shown[0].text,
        QStringLiteral("Please click on an existing Bend Type to edit, or \r\nClick on Create a New Bend Type"));
    EXPECT_EQ(QApplication::focusWidget(), list());
}

TEST_F(MainWindowTest, MissingLibraryShowsOneEmptyEntryAndClosingWritesOneBlankRecord)
{
    start({});
    EXPECT_EQ(listed(), QStringList{QStringLiteral("   ")});
    // The blank code matches the state in which no bend type is chosen, so the pick counts as the
    // current one and the message has no code before its leading space.
    pick(QString());
    ASSERT_FALSE(t.dialogs.shown.empty());
    EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral(" is the current Bend Type file!"));
    window->close();
    // 831 bytes are one record. Closing writes it though nothing was edited, and its code is zero
    // bytes on disk although the list shows three spaces.
    EXPECT_EQ(libraryFile(), QByteArray(831, '\0'));
}

TEST_F(MainWindowTest, ClosingWithSavingDisabledLeavesTheFileAlone)
{
    // The entry 133 = Y turns off the write at closing. The test above also closes with a blank
    // library, but without this entry, and gets its 831 bytes.
    start({}, {{133, QStringLiteral("Y")}});
    window->close();
    EXPECT_FALSE(drives.exists(kLibraryPath));
}

TEST_F(MainWindowTest, FailedSaveIsToldAndTheEditsStayUntilClosingDecides)
{
    drives.writeFile(kParmsPath, SetupSheet());
    // A file where the library's folder should be: nothing can be written there.
    drives.writeFile(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"), "not a folder");
    startWithFiles();
    // Record 1 is still blank here. Once its code is set directly, the list has to be refilled
    // before there is an H51 entry to pick.
    pick(QString());
    // Make a bend type to edit through the library itself, as the commands do.
    window->library()[1].setTypeName(QStringLiteral("H51"));
    window->btlistregenerate();
    pick(QStringLiteral("H51"));
    typeInto(1, QStringLiteral("h"));
    t.dialogs.shown.clear();

    // Switching fails to save: the user is told, and the edit stays in memory.
    window->library().append(BendTypeRecord());
    window->library().last().setTypeName(QStringLiteral("A1"));
    window->btlistregenerate();
    pick(QStringLiteral("A1"));
    ASSERT_GE(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Bend Type File Not Saved"));
    EXPECT_TRUE(t.dialogs.shown[0].text.contains(kLibraryPath)) << t.dialogs.shown[0].text.toStdString();
    EXPECT_EQ(TrimAll(window->library()[1].heavyLight()), QStringLiteral("H"));

    // Once the folder is mended, closing saves the edits without a question.
    t.dialogs.shown.clear();
    // The plain file has to go first, since a folder cannot be made under a name that is taken.
    QFile::remove(drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING")));
    drives.makeFolder(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"));
    window->close();
    EXPECT_TRUE(t.dialogs.shown.empty());
    BendTypeLibrary onDisk;
    ASSERT_TRUE(LoadBendTypeLibrary(onDisk, kLibraryPath, t.settings(), t.clock));
    EXPECT_EQ(TrimAll(onDisk[1].heavyLight()), QStringLiteral("H"));
}

// A library whose folder is a file, so that no save can succeed, with one edit made in memory.
class FailingSave : public MainWindowTest {
protected:
    // The blocking file must be in place before the window starts. With no library file to read,
    // start-up leaves one blank record in memory, and editInMemory relies on that record.
    void startUnwritable()
    {
        drives.writeFile(kParmsPath, SetupSheet());
        drives.writeFile(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"), "not a folder");
        startWithFiles();
    }
    // Names record 1 directly in the library. As this goes round the grid and the picking, no save
    // is tried and no message shown before the test closes the window, yet memory now differs from
    // what was read.
    void editInMemory()
    {
        window->library()[1].setTypeName(QStringLiteral("H51"));
        window->btlistregenerate();
    }
};

TEST_F(FailingSave, ClosingWithoutSavingOnlyAfterTheQuestion)
{
    startUnwritable();
    editInMemory();
    // Yes tries again and fails again; No closes without saving.
    t.dialogs.answer(DialogAnswer::Yes);
    // Answers are used in the order given: Yes leads to a second failed try and a second question,
    // No ends it. That makes the two messages checked below.
    t.dialogs.answer(DialogAnswer::No);
    window->close();
    ASSERT_EQ(t.dialogs.shown.size(), 2u);
    for (const auto& shown : t.dialogs.shown) {
        EXPECT_EQ(shown.title, QStringLiteral("Bend Type File Not Saved"));
        EXPECT_EQ(shown.buttons, DialogButtons::YesNoCancel);
        EXPECT_EQ(shown.defaultAnswer, DialogAnswer::Yes);
        EXPECT_TRUE(shown.text.contains(kLibraryPath));
        EXPECT_TRUE(shown.text.contains(QStringLiteral("without saving")));
        EXPECT_TRUE(shown.text.contains(QStringLiteral("keep Bendario open")));
    }
    EXPECT_FALSE(window->isVisible());
}

TEST_F(FailingSave, CancelKeepsTheEditorOpenWithTheChanges)
{
    startUnwritable();
    editInMemory();
    t.dialogs.answer(DialogAnswer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(TrimAll(window->library()[1].typeName()), QStringLiteral("H51"));

    // Mended, the next close saves the changes.
    t.dialogs.shown.clear();
    QFile::remove(drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING")));
    drives.makeFolder(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(t.dialogs.shown.empty());
    BendTypeLibrary onDisk;
    ASSERT_TRUE(LoadBendTypeLibrary(onDisk, kLibraryPath, t.settings(), t.clock));
    EXPECT_EQ(TrimAll(onDisk[1].typeName()), QStringLiteral("H51"));
}

TEST_F(FailingSave, AnUnchangedLibraryClosesWithoutAQuestion)
{
    startUnwritable();
    // Changed and changed back: memory equals the library as read.
    window->library()[1].setTypeName(QStringLiteral("H51"));
    // A default record equals the blank one from start-up. The save at closing still fails here,
    // so the silence shows that contents are compared: a mere mark that something had changed
    // would bring up the question.
    window->library()[1] = BendTypeRecord();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(t.dialogs.shown.empty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ALibraryAsLastWrittenClosesWithoutAQuestionWhenTheFileIsGone)
{
    // A successful save moves the state that closing compares with. After the switch to H51 it is
    // the library as written, with the H in it. Against the library read at start-up, memory would
    // still differ and closing would ask.
    start({QStringLiteral("A1"), QStringLiteral("H51")});
    pick(QStringLiteral("A1"));
    typeInto(1, QStringLiteral("h"));
    pick(QStringLiteral("H51")); // writes the edit
    t.dialogs.shown.clear();
    // The folder goes away after the last save: the save at closing fails, but memory is as written.
    QDir(drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"))).removeRecursively();
    drives.writeFile(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"), "not a folder");
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(t.dialogs.shown.empty());
}

} // namespace

namespace {

TEST(SecondInstanceStart, ALockThatCannotBeMadeIsToldAndTheProgramStarts)
{
    // A lock that cannot be made differs from one held by another instance: here Form_Load tells
    // the user, goes on and returns true, while the held lock in the test below makes it return
    // false.
    TempDrives drives;
    TestProgram t;
    drives.writeFile(kParmsPath, SetupSheet());
    // The runtime folder cannot be made: a file stands where its parent should be.
    QTemporaryDir lockDir;
    QFile file(lockDir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The path leads through a plain file, so creating the folder fails whatever rights the user
    // running the test has.
    const QString folder = lockDir.path() + QStringLiteral("/file/runtime");

    NoSearchWindow search;
    ScriptedModalRunner modal;
    frmBendario window(t.program, modal, search);
    SingleInstance mine(QStringLiteral("bendario"), folder);
    EXPECT_TRUE(window.Form_Load(mine));
    ASSERT_FALSE(t.dialogs.shown.empty());
    const auto& told = t.dialogs.shown.back();
    EXPECT_EQ(told.title, QStringLiteral("Bendario Lock Not Made"));
    EXPECT_TRUE(told.text.contains(folder)) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(QStringLiteral("could not make its lock file")));
    EXPECT_EQ(told.icon, DialogIcon::Exclamation);
    for (const auto& shown : t.dialogs.shown)
        EXPECT_NE(shown.title, QStringLiteral("Bendario is already running!"));
    // Start-up ran to its end.
    EXPECT_EQ(t.settings().DataDrive, QStringLiteral("C:"));
    EXPECT_TRUE(drives.exists(QStringLiteral("C:\\KORDEX\\DATA\\bendtype")));
}

TEST(SecondInstanceStart, IsRefusedBeforeAnySetupIsRead)
{
    TempDrives drives;
    TestProgram t;
    drives.writeFile(kParmsPath, SetupSheet());
    const QDateTime setupDate = drives.modified(kParmsPath);
    // The alert needs this file to be there, otherwise no sound would be counted below.
    drives.writeFile(QStringLiteral("C:\\windows\\media\\music~16.wav"), "RIFF");
    QTemporaryDir lockDir;
    SingleInstance running(QStringLiteral("bendario"), lockDir.path());
    // This object stands for the running program. It shares name and folder with mine and has to
    // hold its lock until Form_Load has returned.
    ASSERT_TRUE(running.tryLock());

    NoSearchWindow search;
    ScriptedModalRunner modal;
    frmBendario window(t.program, modal, search);
    SingleInstance mine(QStringLiteral("bendario"), lockDir.path());
    EXPECT_FALSE(window.Form_Load(mine));
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_EQ(t.dialogs.shown[0].text, QStringLiteral("First Click OK,\r\n\r\nThen find Bendario on your Taskbar"));
    EXPECT_EQ(t.dialogs.shown[0].title, QStringLiteral("Bendario is already running!"));
    EXPECT_EQ(t.dialogs.shown[0].icon, DialogIcon::Exclamation);
    EXPECT_EQ(t.sound.played.size(), 1);
    // The setup sheet was neither read nor written back.
    EXPECT_EQ(drives.modified(kParmsPath), setupDate);
    EXPECT_TRUE(t.settings().DataDrive.isEmpty());
    EXPECT_FALSE(drives.exists(QStringLiteral("C:\\KORDEX\\DATA\\bendtype")));
}

} // namespace

#include "widgets/windowrole.h"

#include <QAccessible>

namespace {

TEST(WindowRole, TheMainWindowIsAWindowToAssistiveTechnology)
{
    // Comes before the query because Qt keeps the interface it has once made for an object.
    InstallWindowRoles();
    TestProgram t;
    NoSearchWindow search;
    ScriptedModalRunner modal;
    // Form_Load is not called, so role and title must be in place once the window is constructed.
    frmBendario window(t.program, modal, search);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("KORDEX - BENDARIO Bend Type Library"));
}

} // namespace
