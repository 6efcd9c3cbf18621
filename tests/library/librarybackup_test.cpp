/*
 * Drives the daily backup of the bend type library through temporary drives and a clock set by
 * hand. A load of a file dated the day before hands back a LibraryBackup, which a test then makes
 * itself through MakeLibraryBackup or gives to BackgroundBackups. A folder under the backup's name
 * holds the worker in its retries, so a save or a second load can be slipped in before the backup
 * is written. What lands in the backup file shows which state of the library was kept.
 */
#include "library/bendtypelibrary.h"
#include "library/librarybackup.h"
#include "library/sharedlibrary.h"

#include "fakes.h"
#include "tempdrives.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

const QString kLibrary = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
const QString kBackup = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.BAK");

// The first three bytes of record i become 100 + i, so the codes differ: records(3, 'S') has 100,
// 101 and 102 with S in the rest. The number keeps three digits up to i = 899; a fourth would
// lengthen the array and shift the records after it.
QByteArray records(int count, char fill)
{
    QByteArray bytes(count * BendTypeRecord::kSize, fill);
    for (int i = 0; i < count; ++i)
        bytes.replace(i * BendTypeRecord::kSize, 3, QByteArray::number(100 + i));
    return bytes;
}

// Expects whole records: the division rounds down, while the copy takes the full size and would
// run past the library's end with a part record.
BendTypeLibrary libraryOf(const QByteArray& bytes)
{
    BendTypeLibrary library(static_cast<int>(bytes.size() / BendTypeRecord::kSize));
    std::memcpy(library.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return library;
}

// A library file from yesterday, whose first load today finds its backup due. A folder in the backup's
// place keeps a backup retrying until the test takes it away.
class DailyBackup : public testing::Test {
protected:
    DailyBackup()
    {
        test.settings().DataDrive = QStringLiteral("C:");
        test.clock.set(QDateTime::currentDateTime());
        drives.writeFile(kLibrary, loaded);
        drives.setModified(kLibrary, test.clock.now().addDays(-1));
    }

    // The first load of the day, of a file holding `expected`, its backup handed back.
    LibraryBackup load(std::optional<QByteArray> expected = std::nullopt)
    {
        BendTypeLibrary library;
        std::optional<LibraryBackup> due;
        QString error;
        EXPECT_TRUE(LoadBendTypeLibrary(library, QString(), test.settings(), test.clock, &error, nullptr, &due))
            << error.toStdString();
        EXPECT_EQ(QByteArray(library.data(), library.byteSize()), expected.value_or(loaded));
        EXPECT_TRUE(due.has_value());
        // An empty backup in place of a missing one lets the failed expectation above be reported
        // without reading an empty optional.
        return due ? std::move(*due) : LibraryBackup();
    }

    void blockTheBackup() { drives.makeFolder(kBackup); }
    void unblockTheBackup() { ASSERT_TRUE(QDir().rmdir(drives.host(kBackup))); }

    // The library saved anew, as the editor saves it after loading the file: a new file takes the old one's
    // name.
    void saveOther()
    {
        SharedLibraryFile shared;
        // With the file as loaded for its base, the save sees no change by others; the 37 records
        // missing from the new library count as this editor's deletions and the file ends up as
        // `saved`.
        shared.setBase(libraryOf(loaded));
        BendTypeLibrary library = libraryOf(saved);
        const SharedSaveResult result = shared.save(
            library, test.settings(), [](const MergeConflict&, const QString&) { return MergeChoice::Mine; });
        ASSERT_TRUE(result.saved) << result.error.toStdString();
        ASSERT_EQ(drives.readFile(kLibrary), saved);
    }

    QStringList leftBeside() const
    {
        return QDir(drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING")))
            .entryList({QStringLiteral("BENDARIO.BAK.*")}, QDir::Files | QDir::Hidden);
    }

    const QByteArray loaded = records(40, 'L');
    const QByteArray saved = records(3, 'S');
    TempDrives drives;
    TestProgram test;
};

TEST_F(DailyBackup, ASaveWhileTheBackupIsMadeLeavesTheBackupHoldingTheFileAsLoaded)
{
    {
        SCOPED_TRACE("made later on this thread");
        LibraryBackup backup = load();
        saveOther();
        EXPECT_EQ(MakeLibraryBackup(backup), QString());
        EXPECT_EQ(drives.readFile(kBackup), loaded);
    }
    {
        SCOPED_TRACE("made on the worker, the save coming while it retries");
        drives.writeFile(kLibrary, loaded);
        drives.setModified(kLibrary, test.clock.now().addDays(-1));
        // The backup from the first part has to go, or the folder could not take its name.
        QFile::remove(drives.host(kBackup));
        test.settings().FileRetryMillis = 30'000;
        blockTheBackup();
        BackgroundBackups backups;
        backups.start(load(), [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
        saveOther();
        EXPECT_FALSE(backups.wait(20)) << "the backup cannot be made while a folder is in its place";
        EXPECT_EQ(backups.pending(), kBackup);
        unblockTheBackup();
        ASSERT_TRUE(backups.wait(30'000));
        EXPECT_EQ(drives.readFile(kBackup), loaded);
        EXPECT_EQ(backups.pending(), QString());
    }
    EXPECT_EQ(leftBeside(), QStringList());
}

// The second load hands back the saved library while the first backup still waits. Made in the
// wrong order, the older 40 records would be written last and stay in the backup.
TEST_F(DailyBackup, TwoBackupsOfOneFileAreMadeInTheOrderOfTheirLoads)
{
    test.settings().FileRetryMillis = 30'000;
    blockTheBackup();
    BackgroundBackups backups;
    backups.start(load());
    saveOther();
    // The saved file dated yesterday too: the next load backs it up again.
    drives.setModified(kLibrary, test.clock.now().addDays(-1));
    backups.start(load(saved));
    unblockTheBackup();
    ASSERT_TRUE(backups.wait(30'000));
    EXPECT_EQ(drives.readFile(kBackup), saved);
}

TEST_F(DailyBackup, AFailedBackupIsToldOnTheOwnersThreadWhenItEnds)
{
    blockTheBackup();
    QStringList told;
    const auto tell = [&](const QString& message) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        told << message;
    };
    {
        SCOPED_TRACE("by the event loop");
        BackgroundBackups backups;
        backups.start(load(), tell);
        const QDeadlineTimer deadline(30'000);
        while (told.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(QStringLiteral("No backup was made of ") + kLibrary + QStringLiteral(". ")))
            << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(kBackup)) << told[0].toStdString();
    }
    {
        SCOPED_TRACE("by a wait, with no event loop running");
        told.clear();
        BackgroundBackups backups;
        backups.start(load(), tell);
        // True means the backup has ended, here in failure; the message is delivered inside the
        // wait.
        ASSERT_TRUE(backups.wait(30'000));
        EXPECT_EQ(told.size(), 1);
        // Told once only: the event the worker posted finds nothing left to tell.
        QCoreApplication::processEvents();
        EXPECT_EQ(told.size(), 1);
    }
    EXPECT_TRUE(QFileInfo(drives.host(kBackup)).isDir());
    EXPECT_EQ(leftBeside(), QStringList());
}

TEST_F(DailyBackup, TheRunnersEndWaitsForTheBackupBeingMade)
{
    test.settings().FileRetryMillis = 30'000;
    blockTheBackup();
    {
        // Leaving the scope destroys the runner with its backup perhaps unfinished; without the
        // wait the file might be missing below.
        BackgroundBackups backups;
        backups.start(load());
        unblockTheBackup();
    }
    EXPECT_EQ(drives.readFile(kBackup), loaded);
    EXPECT_EQ(leftBeside(), QStringList());
}

} // namespace
