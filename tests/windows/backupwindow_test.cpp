#include "mainwindowfixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <thread>

namespace {

const QString kBackupPath = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.BAK");
const QString kBackupTitle = QStringLiteral("Bend Type File Backup");

// A library last changed the day before the clock's today, with a folder where its backup should go.
class WindowBackup : public MainWindowTest {
protected:
    void SetUp() override
    {
        drives.writeFile(kParmsPath, SetupSheet());
        drives.writeFile(kLibraryPath, library);
        drives.setModified(kLibraryPath, t.clock.now().addDays(-1));
        drives.makeFolder(kBackupPath);
    }

    void load()
    {
        window = std::make_unique<frmBendario>(t.program, modal, search);
        instance = std::make_unique<SingleInstance>(QStringLiteral("bendario"), lockDir.path());
        ASSERT_TRUE(window->Form_Load(*instance));
        window->show();
    }

    int backupBoxes() const
    {
        return static_cast<int>(std::count_if(t.dialogs.shown.begin(), t.dialogs.shown.end(),
            [](const ScriptedDialogs::Shown& s) { return s.title == kBackupTitle; }));
    }

    const QByteArray library = LibraryBytes({QStringLiteral("H51"), QStringLiteral("A1")});
};

TEST_F(WindowBackup, ABackupThatFailsIsToldWhenItEnds)
{
    load();
    const QDeadlineTimer deadline(30'000);
    while (backupBoxes() == 0 && !deadline.hasExpired())
        QTest::qWait(10);
    ASSERT_EQ(backupBoxes(), 1);
    const auto told = std::find_if(t.dialogs.shown.begin(), t.dialogs.shown.end(),
        [](const ScriptedDialogs::Shown& s) { return s.title == kBackupTitle; });
    EXPECT_TRUE(told->text.startsWith(QStringLiteral("No backup was made of ") + kLibraryPath))
        << told->text.toStdString();
    EXPECT_EQ(told->icon, DialogIcon::Exclamation);
    window->close();
    EXPECT_EQ(backupBoxes(), 1);
}

TEST_F(WindowBackup, ClosingWaitsForTheBackupBeingMade)
{
    t.settings().FileRetryMillis = 30'000;
    load();
    // The way is cleared only once closing is well under way (its save pauses half a second): the backup
    // cannot have been made before.
    const QString blocking = drives.host(kBackupPath);
    std::thread clear([blocking] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QDir().rmdir(blocking);
    });
    window->close();
    const bool made = QFileInfo(drives.host(kBackupPath)).isFile();
    clear.join();
    EXPECT_TRUE(made);
    EXPECT_EQ(drives.readFile(kBackupPath), library);
    EXPECT_EQ(backupBoxes(), 0) << t.dialogs.texts().join(u'\n').toStdString();
    EXPECT_EQ(QDir(drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING")))
                  .entryList({QStringLiteral("BENDARIO.BAK.*")}, QDir::Files | QDir::Hidden),
        QStringList());
}

} // namespace
