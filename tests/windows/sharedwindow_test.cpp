// The main window on a library that other workstations change between its saves.
#include "library/sharedlibrary.h"
#include "librarybytes.h"
#include "mainwindowfixture.h"
#include "util/text.h"

#include <QLabel>

namespace {

// Plays two workstations against one library file. A test starts the window, changes the file
// behind its back with otherSaves, then picks another bend type or closes the window. Either makes
// the editor save, and that save is where it finds the other's changes and merges them, so the
// checks on list, grid, boxes and file come after it.
class SharedWindowTest : public MainWindowTest {
protected:
    // Another workstation's save: the file changed in place, with its name in the note beside it.
    void otherSaves(const std::function<void(BendTypeLibrary&)>& change)
    {
        // Begins from the bytes now on the drive, so two calls in a row add up: the second keeps
        // what the first changed.
        BendTypeLibrary lib = libraryOf(libraryFile());
        change(lib);
        savedElsewhere(drives, kLibraryPath, lib);
    }
    QString label2() { return window->findChild<QLabel*>(QStringLiteral("Label2"))->text(); }
};

TEST_F(SharedWindowTest, AfterAMergedSaveTheListAndGridShowTheMergedLibrary)
{
    // Nothing is typed into H51 in this test, so the other workstation's letters win without a
    // question.
    start({QStringLiteral("H51"), QStringLiteral("Z7")});
    pick(QStringLiteral("H51"));
    otherSaves([](BendTypeLibrary& lib) {
        lib[lib.find(QStringLiteral("H51"))].setDimLetters(QStringLiteral("XYZ"));
        lib.append(BendTypeRecord());
        lib.last().setTypeName(QStringLiteral("Q9"));
    });
    // Leaving H51 saves first, and that save brings in the changed H51 and the new Q9.
    pick(QStringLiteral("Z7"));
    // Names are filled up to three characters, hence the blank after Q9 and Z7. Q9 was appended
    // last but is listed in its sorted place.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("H51"), QStringLiteral("Q9 "), QStringLiteral("Z7 ")}));
    pick(QStringLiteral("H51"));
    EXPECT_EQ(grid()->text(2, 2), QStringLiteral("XYZ"));
    // Records count from 1, so this is H51, the first of them.
    EXPECT_EQ(TrimAll(libraryOf(libraryFile())[1].dimLetters()), QStringLiteral("XYZ"));
}

// The grid must show the merged record: the next edit stores the whole sheet into it.
TEST_F(SharedWindowTest, AnEditAfterAMergeDoesNotWriteBackTheOldValues)
{
    start({QStringLiteral("H51"), QStringLiteral("Z7")});
    pick(QStringLiteral("H51"));
    // Another workstation changes H51 and deletes Z7; picking Z7 saves, merges and stays on H51.
    otherSaves([](BendTypeLibrary& lib) {
        lib[lib.find(QStringLiteral("H51"))].setDimLetters(QStringLiteral("XYZ"));
        lib.remove(lib.find(QStringLiteral("Z7")));
    });
    pick(QStringLiteral("Z7"));
    // The merge took Z7 away before it could be opened, so the pick ends where it began.
    EXPECT_EQ(window->CurrentBendType(), QStringLiteral("H51"));
    EXPECT_EQ(grid()->text(2, 2), QStringLiteral("XYZ"));
    // The edit touches another field than the one changed elsewhere. Had the grid still held the
    // old letters, storing the sheet would put them back over XYZ in the file. The lower case h is
    // stored as H.
    typeInto(1, QStringLiteral("h"));
    window->close();
    const BendTypeLibrary onDisk = libraryOf(libraryFile());
    EXPECT_EQ(TrimAll(onDisk[1].dimLetters()), QStringLiteral("XYZ"));
    EXPECT_EQ(TrimAll(onDisk[1].heavyLight()), QStringLiteral("H"));
}

TEST_F(SharedWindowTest, ABendTypeDeletedElsewhereIsSaidAndNotEdited)
{
    start({QStringLiteral("H51"), QStringLiteral("Z7"), QStringLiteral("S60")});
    // The one being edited.
    pick(QStringLiteral("H51"));
    otherSaves([](BendTypeLibrary& lib) { lib.remove(lib.find(QStringLiteral("H51"))); });
    // Starting and picking put up boxes of their own. Clearing them makes index 0 the first box of
    // the next pick.
    t.dialogs.shown.clear();
    pick(QStringLiteral("S60"));
    // The deletion is told first, then the pick goes through as usual with its own box, as S60 is
    // still in the library.
    ASSERT_GE(t.dialogs.shown.size(), 2u);
    EXPECT_EQ(t.dialogs.shown[0].text,
        QStringLiteral("Bend Type H51 was deleted on DETAIL-7 and is no longer in the library."));
    EXPECT_EQ(t.dialogs.shown[1].text, QStringLiteral("Now you can Edit Bend Type File: S60"));
    EXPECT_EQ(window->CurrentBendType(), QStringLiteral("S60"));

    // The one being picked.
    otherSaves([](BendTypeLibrary& lib) { lib.remove(lib.find(QStringLiteral("Z7"))); });
    t.dialogs.shown.clear();
    pick(QStringLiteral("Z7"));
    ASSERT_FALSE(t.dialogs.shown.empty());
    EXPECT_EQ(t.dialogs.shown[0].text,
        QStringLiteral("Bend Type Z7 was deleted on DETAIL-7 and is no longer in the library."));
    // Here the wanted bend type is the one that is gone, so the editor stays on S60, which is the
    // only name left in the list.
    EXPECT_EQ(window->CurrentBendType(), QStringLiteral("S60"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("S60")});
}

TEST_F(SharedWindowTest, TheEditedBendTypeDeletedElsewhereLeavesTheEditingState)
{
    start({QStringLiteral("H51"), QStringLiteral("Z7"), QStringLiteral("S60")});
    pick(QStringLiteral("H51"));
    // The editor does not save between the two deletions, so its next save meets both at once and
    // must tell of them in a single box.
    otherSaves([](BendTypeLibrary& lib) { lib.remove(lib.find(QStringLiteral("H51"))); });
    // Picking the bend type that was also deleted: one box names both, and nothing is left being edited.
    otherSaves([](BendTypeLibrary& lib) { lib.remove(lib.find(QStringLiteral("Z7"))); });
    t.dialogs.shown.clear();
    pick(QStringLiteral("Z7"));
    // Neither the bend type being left nor the one picked exists any more. The editor must not
    // fall back on S60, though it is still there: the name is empty, the label says None and the
    // grid is cleared.
    EXPECT_TRUE(window->CurrentBendType().isEmpty());
    EXPECT_EQ(label2(), QStringLiteral("Currently Editing Bend Type : None"));
    EXPECT_EQ(grid()->text(2, 2), QString());
    EXPECT_EQ(t.dialogs.texts().filter(QStringLiteral("no longer in the library")),
        QStringList{QStringLiteral("Bend Types H51, Z7 were deleted on DETAIL-7 and are no longer in the library.")});
}

// Deletions of a bend type not being edited are said too.
TEST_F(SharedWindowTest, DeletionsTakenFromAnotherSaveAreListedInOneBox)
{
    start({QStringLiteral("H51"), QStringLiteral("Z7"), QStringLiteral("S60"), QStringLiteral("Q9")});
    pick(QStringLiteral("H51"));
    otherSaves([](BendTypeLibrary& lib) {
        lib.remove(lib.find(QStringLiteral("Z7")));
        lib.remove(lib.find(QStringLiteral("Q9")));
    });
    t.dialogs.shown.clear();
    pick(QStringLiteral("S60"));
    ASSERT_GE(t.dialogs.shown.size(), 1u);
    // The names come in the order they had in the library, not sorted: Z7 before Q9.
    EXPECT_EQ(t.dialogs.shown[0].text,
        QStringLiteral("Bend Types Z7, Q9 were deleted on DETAIL-7 and are no longer in the library."));
    EXPECT_EQ(t.dialogs.texts().filter(QStringLiteral("no longer in the library")).size(), 1);
}

// A file cut short at a record boundary loses bend types no save deleted: the save is refused, and the
// user is asked whether to write them back.
TEST_F(SharedWindowTest, ACutFileIsRefusedAndWrittenBackOnlyWhenTheUserAgrees)
{
    for (const DialogAnswer answer : {DialogAnswer::No, DialogAnswer::Yes}) {
        SCOPED_TRACE(answer == DialogAnswer::Yes ? "written back" : "left as it is");
        start({QStringLiteral("H51"), QStringLiteral("Z7"), QStringLiteral("S60")});
        pick(QStringLiteral("H51"));
        // The first 831 bytes keep H51 and nothing of Z7 or S60, which are the two names the
        // question has to list.
        const QByteArray cut = libraryFile().left(831);
        // Written straight to the drive and not through otherSaves, so no other workstation's save
        // accounts for the missing records. That is what sets this case apart from a deletion,
        // which is merged without asking.
        drives.writeFile(kLibraryPath, cut);
        t.dialogs.shown.clear();
        t.dialogs.answer(answer);
        pick(QStringLiteral("Z7"));
        ASSERT_FALSE(t.dialogs.shown.empty());
        // A reference into the list of shown boxes, so it is read before anything else can add to
        // that list.
        const auto& q = t.dialogs.shown[0];
        EXPECT_EQ(q.title, QStringLiteral("Bend Type File Damaged"));
        EXPECT_TRUE(q.text.contains(QStringLiteral("lost 2 bend types (Z7, S60)"))) << q.text.toStdString();
        EXPECT_EQ(q.buttons, DialogButtons::YesNo);
        EXPECT_EQ(q.defaultAnswer, DialogAnswer::No);
        // Whatever the answer, the editor's own list keeps all three; the answer decides only
        // about the file. With No the file must stay byte for byte as it was cut.
        EXPECT_EQ(listed().size(), 3);
        if (answer == DialogAnswer::Yes)
            EXPECT_EQ(libraryOf(libraryFile()).count(), 3);
        else
            EXPECT_EQ(libraryFile(), cut);
        // Closing saves again, and after a No the file is still cut. The answer is set to No so
        // that a repeated question changes nothing.
        t.dialogs.answer(DialogAnswer::No);
        window->close();
        // The window is destroyed so that the next round starts from a new one.
        window.reset();
    }
}

TEST_F(SharedWindowTest, TheQuestionIsAskedWhenBothChangedOneBendType)
{
    for (const DialogAnswer answer : {DialogAnswer::Yes, DialogAnswer::No}) {
        SCOPED_TRACE(answer == DialogAnswer::Yes ? "keep this editor's" : "take the other's");
        start({QStringLiteral("H51"), QStringLiteral("Z7")});
        pick(QStringLiteral("H51"));
        // Typed here and changed there, the dimension letters of H51 differ on both sides from
        // what was loaded. Only this makes the editor ask; a change on one side alone is merged
        // silently.
        typeInto(2, QStringLiteral("qrs"));
        otherSaves(
            [](BendTypeLibrary& lib) { lib[lib.find(QStringLiteral("H51"))].setDimLetters(QStringLiteral("XYZ")); });
        t.dialogs.shown.clear();
        t.dialogs.answer(answer);
        pick(QStringLiteral("Z7"));
        ASSERT_FALSE(t.dialogs.shown.empty());
        const auto& q = t.dialogs.shown[0];
        EXPECT_EQ(q.title, QStringLiteral("Bend Type Changed on Another Workstation"));
        EXPECT_EQ(q.text,
            QStringLiteral("H51 was changed on DETAIL-7 and in this editor.\r\n\r\nKeep this editor's version?"));
        EXPECT_EQ(q.buttons, DialogButtons::YesNo);
        EXPECT_EQ(q.defaultAnswer, DialogAnswer::No);
        // Yes keeps the typed qrs, stored in capitals; No, the default, takes XYZ.
        const QString kept = answer == DialogAnswer::Yes ? QStringLiteral("QRS") : QStringLiteral("XYZ");
        EXPECT_EQ(TrimAll(libraryOf(libraryFile())[1].dimLetters()), kept);
        // The file was checked above. Going back to H51 shows that the library in memory holds the
        // same choice, or the next save would undo it.
        pick(QStringLiteral("H51"));
        EXPECT_EQ(grid()->text(2, 2), kept);
        window->close();
        window.reset();
    }
}

TEST_F(SharedWindowTest, AMissingDataDriveIsSaidAndTheLibraryThereIsMergedWith)
{
    // The setup sheet names F: as the data drive, but F: is added only further down, so the form
    // loads without it.
    drives.writeFile(kParmsPath, SetupSheet({{2, QStringLiteral("F:")}}));
    window = std::make_unique<frmBendario>(t.program, modal, search);
    instance = std::make_unique<SingleInstance>(QStringLiteral("bendario"), lockDir.path());
    ASSERT_TRUE(window->Form_Load(*instance));
    ASSERT_EQ(t.settings().DataDrive, QStringLiteral("F:"));
    const QStringList titles = [&] {
        QStringList list;
        for (const auto& s : t.dialogs.shown)
            list << s.title;
        return list;
    }();
    ASSERT_EQ(titles.count(QStringLiteral("Data Drive Not Found")), 1) << titles.join(u'|').toStdString();
    // value(0) gives an empty string when no box mentions F:, so the check below fails instead of
    // reading past the end.
    const QString text = t.dialogs.texts().filter(QStringLiteral("F:")).value(0);
    EXPECT_TRUE(text.contains(QStringLiteral("F:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT"))) << text.toStdString();

    // The drive comes back with the office's library on it; this editor's new bend type joins them.
    window->library()[1].setTypeName(QStringLiteral("Q9"));
    window->btlistregenerate();
    drives.addDrive(u'F');
    drives.makeFolder(QStringLiteral("F:\\KORDEX\\DATA\\BENDING"));
    drives.writeFile(QStringLiteral("F:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT"),
        LibraryBytes({QStringLiteral("H51"), QStringLiteral("Z7")}));
    window->close();
    const BendTypeLibrary onDisk
        = libraryOf(drives.readFile(QStringLiteral("F:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT")));
    // Two records from the file and one from the editor. Writing the editor's library over the
    // file would lose H51 and Z7, and loading the file afresh would lose Q9.
    ASSERT_EQ(onDisk.count(), 3);
    EXPECT_NE(onDisk.find(QStringLiteral("H51")), 0);
    EXPECT_NE(onDisk.find(QStringLiteral("Z7")), 0);
    EXPECT_NE(onDisk.find(QStringLiteral("Q9")), 0);
}

} // namespace
