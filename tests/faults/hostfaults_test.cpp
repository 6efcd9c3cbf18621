// Saves onto a drive that is really full or really read-only: the user is told, the old file stays whole,
// and the edits are saved once the drive takes them again.
#include "hostfaults.h"
#include "mainwindowfixture.h"

#include "util/text.h"

#include <QDir>

namespace {

// Crosses three ways a drive can refuse writing with two saves, that of the library and that of
// the setup sheet. The fixture makes drive D, mounting a small disk over it where the case needs
// one; a test body then writes its files, calls breakDrive, sets off the save, looks for the
// dialog, calls mendDrive and compares the file with its earlier bytes. The order matters, since a
// broken drive takes no test files either. A separate test at the end checks how SingleInstance
// answers an unreadable lock file and an unwritable folder.
enum class HostFault { FullDisk, ReadOnlyFolder, ReadOnlyMount };
enum class Writer { LibrarySave, SetupWriteBack };

struct Case {
    HostFault fault;
    Writer writer;
};

const QString kDriveD = QStringLiteral("D:\\");
const QString kLibraryOnD = QStringLiteral("D:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
const QString kSheetOnD = QStringLiteral("D:\\KORDEX\\SYSTEM\\PARMS.TXT");

const char* Reason(HostFault fault)
{
    switch (fault) {
    case HostFault::FullDisk:
        return "No space left on device";
    case HostFault::ReadOnlyFolder:
        return "Permission denied";
    case HostFault::ReadOnlyMount:
        // Qt looks before it writes and gives its own words.
        return "is not writable";
    }
    return "";
}

// The file under test lies on drive D, which the fault then takes.
class HostFaults : public MainWindowTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        drives.addDrive('D');
        driveFolder = drives.host(kDriveD);
        // ReadOnlyFolder works through permissions alone, so it runs even where mounting is
        // refused.
        if (GetParam().fault != HostFault::ReadOnlyFolder) {
            const QString why = EnterPrivateMounts();
            if (!why.isEmpty())
                GTEST_SKIP() << "needs a mount of its own: " << why.toStdString();
        }
        if (GetParam().fault == HostFault::FullDisk) {
            // Mounted before a test body writes anything, so that the files land on the small disk
            // and not in the folder beneath it.
            const QString why = MountSmallDisk(driveFolder, "1m");
            if (!why.isEmpty())
                GTEST_SKIP() << "needs a 1 MB disk: " << why.toStdString();
            mounted = true;
        }
        // The unprivileged user must reach the files, the lock folder among them.
        Chmod(drives.root(), 0755);
        Chmod(lockDir.path(), 0777);
    }

    void TearDown() override
    {
        // The privileges come back first, because the cleanup and the unmount below may need them.
        unprivileged.reset();
        MainWindowTest::TearDown();
        if (mounted)
            Unmount(driveFolder);
    }

    QString fileUnderTest() const { return GetParam().writer == Writer::LibrarySave ? kLibraryOnD : kSheetOnD; }

    // Takes drive D away for writing.
    void breakDrive()
    {
        const QString folder = QFileInfo(drives.host(fileUnderTest())).absolutePath();
        switch (GetParam().fault) {
        case HostFault::FullDisk:
            ASSERT_TRUE(FillDisk(driveFolder)) << "the disk never filled";
            break;
        case HostFault::ReadOnlyFolder:
            // Mode 0555 still lets the folder be listed and entered, but no entry can be made,
            // renamed or removed in it. The mode is changed before the user is, while the test
            // still has its own rights.
            Chmod(folder, 0555);
            unprivileged = std::make_unique<AsUnprivilegedUser>();
            // Permissions must hold for this test, or it proves nothing.
            ASSERT_FALSE(QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
                << "the folder is writable in spite of its permissions";
            break;
        case HostFault::ReadOnlyMount: {
            const QString why = MountReadOnly(driveFolder);
            if (!why.isEmpty())
                GTEST_SKIP() << "needs a read-only mount: " << why.toStdString();
            readOnlyMount = true;
            break;
        }
        }
    }

    void mendDrive()
    {
        switch (GetParam().fault) {
        case HostFault::FullDisk:
            QFile::remove(driveFolder + QStringLiteral("/filler"));
            break;
        case HostFault::ReadOnlyFolder:
            // Undoes breakDrive in reverse: first the rights, then the mode that needs them.
            unprivileged.reset();
            Chmod(QFileInfo(drives.host(fileUnderTest())).absolutePath(), 0755);
            break;
        case HostFault::ReadOnlyMount:
            Unmount(driveFolder);
            readOnlyMount = false;
            break;
        }
    }

    // One and the same dialog must carry the exact title, the path as the program writes it
    // (D:\..., not the host's) and the reason. Matches spread over several dialogs do not count.
    bool toldAbout(const QString& title) const
    {
        // The library's save lock, made first, meets the mount's refusal in the system's own words.
        const QString systemWords
            = GetParam().fault == HostFault::ReadOnlyMount && GetParam().writer == Writer::LibrarySave
            ? QStringLiteral("Read-only file system")
            : QString::fromLatin1(Reason(GetParam().fault));
        return std::any_of(t.dialogs.shown.begin(), t.dialogs.shown.end(), [&](const auto& s) {
            return s.title == title && s.text.contains(fileUnderTest()) && s.text.contains(systemWords);
        });
    }
    // One "title | text" line for each dialog, and an empty string when none was shown, which the
    // library test uses to prove a silent save.
    QString transcript() const
    {
        QStringList out;
        for (const auto& s : t.dialogs.shown)
            out << s.title + QStringLiteral(" | ") + s.text;
        return out.join(u'\n');
    }

    QString driveFolder;
    bool mounted = false;
    bool readOnlyMount = false;
    std::unique_ptr<AsUnprivilegedUser> unprivileged;
};

TEST_P(HostFaults, TheUserIsToldAndTheOldFileStaysWhole)
{
    if (GetParam().writer == Writer::LibrarySave) {
        QStringList codes;
        for (int i = 1; i <= 100; ++i)
            codes << QStringLiteral("C%1").arg(i);
        drives.writeFile(kParmsPath, SetupSheet({{2, QStringLiteral("D:")}, {378, QStringLiteral("N")}}));
        drives.writeFile(kLibraryOnD, LibraryBytes(codes));
        startWithFiles();
        pick(QStringLiteral("C1"));
        typeInto(1, QStringLiteral("h"));
        // Taken after the typing and just before the break, so the later comparison is with what
        // the failed save found.
        const QByteArray old = drives.readFile(kLibraryOnD);
        ASSERT_EQ(old.size(), 100 * BendTypeRecord::kSize);
        // Dialogs from starting up must not pass for the answer to the failed save.
        t.dialogs.shown.clear();

        breakDrive();
        // A GTEST_SKIP inside breakDrive returns only from breakDrive, so the body has to ask and
        // leave by itself.
        if (IsSkipped())
            return;
        // Leaving C1 for C2 sets off the save of the typed value, which now fails.
        pick(QStringLiteral("C2"));
        EXPECT_TRUE(toldAbout(QStringLiteral("Bend Type File Not Saved"))) << transcript().toStdString();
        mendDrive();
        EXPECT_EQ(drives.readFile(kLibraryOnD), old);
        // Records count from 1, so this is C1. The typed "h" is held as "H" and has outlived the
        // failed save.
        EXPECT_EQ(TrimAll(window->library()[1].heavyLight()), QStringLiteral("H"));

        t.dialogs.shown.clear();
        // Closing saves again, this time onto the mended drive, and must do so without a dialog.
        window->close();
        EXPECT_EQ(transcript(), QString());
        BendTypeLibrary onDisk;
        // Read afresh into a second library, so the check is on the file and not on the window's
        // memory.
        ASSERT_TRUE(LoadBendTypeLibrary(onDisk, kLibraryOnD, t.settings(), t.clock));
        EXPECT_EQ(TrimAll(onDisk[1].heavyLight()), QStringLiteral("H"));
    } else {
        drives.writeFile(QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT"), "D:\r\n");
        const QByteArray old = SetupSheet();
        drives.writeFile(kSheetOnD, old);
        // The sheet is written back during Form_Load, so the drive must break before the window is
        // loaded.
        breakDrive();
        if (IsSkipped())
            return;
        window = std::make_unique<frmBendario>(t.program, modal, search);
        instance = std::make_unique<SingleInstance>(QStringLiteral("bendario"), lockDir.path());
        // A failed write-back is told but does not stop the program from starting.
        ASSERT_TRUE(window->Form_Load(*instance)) << transcript().toStdString();
        EXPECT_TRUE(toldAbout(QStringLiteral("Setup sheet"))) << transcript().toStdString();
        mendDrive();
        EXPECT_EQ(drives.readFile(kSheetOnD), old);
    }
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    // Both arrays are indexed by enumerator value and must keep the order of the enums:
    // ReadOnlyMount (2) with SetupWriteBack (1) gives "ReadOnlyMount_SetupWriteBack".
    static const char* const faults[] = {"FullDisk", "ReadOnlyFolder", "ReadOnlyMount"};
    static const char* const writers[] = {"LibrarySave", "SetupWriteBack"};
    return std::string(faults[static_cast<int>(info.param.fault)]) + '_' + writers[static_cast<int>(info.param.writer)];
}

INSTANTIATE_TEST_SUITE_P(Drives, HostFaults,
    ::testing::Values(Case{HostFault::FullDisk, Writer::LibrarySave}, Case{HostFault::FullDisk, Writer::SetupWriteBack},
        Case{HostFault::ReadOnlyFolder, Writer::LibrarySave}, Case{HostFault::ReadOnlyFolder, Writer::SetupWriteBack},
        Case{HostFault::ReadOnlyMount, Writer::LibrarySave}, Case{HostFault::ReadOnlyMount, Writer::SetupWriteBack}),
    CaseName);

// As a user who cannot read a lock file another left, and whose runtime folder may not be writable.
TEST(SingleInstanceLockAsAUser, AnUnreadableLockIsTakenOverAndAnUnwritableFolderIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString open = dir.path() + QStringLiteral("/open");
    const QString closed = dir.path() + QStringLiteral("/closed");
    ASSERT_TRUE(QDir().mkpath(open) && QDir().mkpath(closed));
    // QTemporaryDir lets only its owner in, so the other user could not even reach the two
    // folders.
    Chmod(dir.path(), 0755);
    Chmod(open, 0777);
    Chmod(closed, 0555);
    {
        QFile left(open + QStringLiteral("/bendario.lock"));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("1\nbendario\nsomewhere\n");
    }
    Chmod(open + QStringLiteral("/bendario.lock"), 0);

    // Declared after dir and before the locks: on leaving, the locks go first, still as this user,
    // and the rights are back before the folder is removed.
    AsUnprivilegedUser user;
    if (QFile(open + QStringLiteral("/bendario.lock")).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this user reads every file";
    // Mode 0777 on the folder lets this user remove a file it can neither read nor owns, which
    // makes taking over possible.
    SingleInstance taken(QStringLiteral("bendario"), open);
    EXPECT_EQ(taken.lock(), SingleInstance::Outcome::Locked);
    // The first lock is still held here, so a second instance must find it running and not take it
    // over as well.
    SingleInstance second(QStringLiteral("bendario"), open);
    EXPECT_EQ(second.lock(), SingleInstance::Outcome::Running);

    SingleInstance refused(QStringLiteral("bendario"), closed);
    EXPECT_EQ(refused.lock(), SingleInstance::Outcome::CannotLock);
    EXPECT_TRUE(refused.errorString().contains(closed)) << refused.errorString().toStdString();
    EXPECT_TRUE(refused.errorString().contains(QStringLiteral("Permission denied")))
        << refused.errorString().toStdString();
}

} // namespace
