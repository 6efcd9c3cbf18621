/*
 * Exercises a library of 831-byte records on its way between disk and memory. The LibraryFile
 * tests write a file to a temporary drive, load it through the fixture, change the records and
 * save. A load of the standard file sets the base in the shared file object, and the next save
 * merges against that base, so a test that replaces a file's contents loads it first. The
 * LibraryDevice tests call the read and write on a QIODevice directly, with FailingDevice breaking
 * off after a set number of bytes.
 */
#include "library/bendtypelibrary.h"
#include "library/sharedlibrary.h"

#include "fakes.h"
#include "filesizelimit.h"
#include "library/librarymerge.h"
#include "tempdrives.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

const QString kLibrary = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
const QString kBackup = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.BAK");

BendTypeRecord record(const QString& code)
{
    BendTypeRecord r;
    r.setTypeName(code);
    r.setDimLetters(code + QStringLiteral("BCD"));
    return r;
}

// Records whose every byte differs, Spare and out-of-range bend directions included.
QByteArray patternedRecords(int count)
{
    QByteArray bytes(count * BendTypeRecord::kSize, '\0');
    // Each value depends only on its index, so a shorter pattern is the start of a longer one. The
    // values repeat after 251 bytes, and 831 = 3 * 251 + 78, so neighbouring records do not look
    // alike.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

class LibraryFile : public testing::Test {
protected:
    LibraryFile()
    {
        test.settings().DataDrive = QStringLiteral("C:");
        drives.makeFolder(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"));
        // With the clock at the present, a file that a test has just written counts as today's,
        // and loading it takes no backup unless setModified has aged it.
        test.clock.set(QDateTime::currentDateTime());
    }

    // A load of the standard file is what the saves after it merge with, as in the editor.
    bool load(BendTypeLibrary& library, const QString& path = QString())
    {
        error.clear();
        warning.clear();
        // Asked apart from the load's result, because a missing file also loads successfully, as
        // one blank record. Only this flag tells an empty base from a base of real records.
        const bool there = drives.exists(kLibrary);
        const bool ok = LoadBendTypeLibrary(library, path, test.settings(), test.clock, &error, &warning);
        if (ok && path.isEmpty()) {
            if (there)
                shared.setBase(library);
            else
                shared.setEmptyBase();
        }
        return ok;
    }
    // A conflict in the merge is answered with Mine, so the library in memory wins and no save
    // waits for a choice.
    bool save(BendTypeLibrary& library)
    {
        const SharedSaveResult saved = shared.save(
            library, test.settings(), [](const MergeConflict&, const QString&) { return MergeChoice::Mine; });
        error = saved.error;
        return saved.saved;
    }
    QDateTime daysAgo(int days) const { return test.clock.now().addDays(-days); }

    TempDrives drives;
    TestProgram test;
    SharedLibraryFile shared;
    QString error;
    QString warning;
};

TEST_F(LibraryFile, TrailingBytesAreIgnoredAndGoneAfterTheNextSave)
{
    const QByteArray bytes = patternedRecords(3) + QByteArray(100, 'T');
    drives.writeFile(kLibrary, bytes);
    BendTypeLibrary library;
    ASSERT_TRUE(load(library)) << error.toStdString();
    EXPECT_EQ(library.count(), 3);
    EXPECT_EQ(QByteArray(library.data(), library.byteSize()), bytes.left(2493));
    ASSERT_TRUE(save(library)) << error.toStdString();
    EXPECT_EQ(drives.readFile(kLibrary), bytes.left(2493));
}

// The four bytes fill the three-byte type name and the one-byte field after it; the other 831 - 4
// = 827 bytes must be zero. The four records the library began with give way to one.
TEST_F(LibraryFile, AShortFileFillsTheStartOfOneRecord)
{
    drives.writeFile(kLibrary, QByteArray("H51L"));
    BendTypeLibrary library(4);
    ASSERT_TRUE(load(library));
    ASSERT_EQ(library.count(), 1);
    EXPECT_EQ(library[1].typeName(), QStringLiteral("H51"));
    EXPECT_EQ(library[1].heavyLight(), QStringLiteral("L"));
    EXPECT_EQ(QByteArray(library.data() + 4, 827), QByteArray(827, '\0'));
}

// A missing file is no error. The load itself creates nothing; the save after it writes the one
// blank record, hence 831 zero bytes.
TEST_F(LibraryFile, MissingFileGivesOneBlankRecordAndSavesZeroBytes)
{
    BendTypeLibrary library(3);
    library[2] = record(QStringLiteral("H51"));
    ASSERT_TRUE(load(library)) << error.toStdString();
    ASSERT_EQ(library.count(), 1);
    EXPECT_TRUE(library[1].isAllZero());
    EXPECT_FALSE(drives.exists(kBackup));
    EXPECT_FALSE(drives.exists(kLibrary));
    ASSERT_TRUE(save(library)) << error.toStdString();
    EXPECT_EQ(drives.readFile(kLibrary), QByteArray(831, '\0'));
}

// The base from the load holds eight records, so the merge has to treat the three missing ones as
// removed and not bring them back from the file, which shrinks from 6648 to 4155 bytes.
TEST_F(LibraryFile, FiveRecordsSavedOverEightLeaveFive)
{
    drives.writeFile(kLibrary, patternedRecords(8));
    BendTypeLibrary library;
    ASSERT_TRUE(load(library));
    library.resize(5);
    ASSERT_TRUE(save(library));
    EXPECT_EQ(drives.readFile(kLibrary), patternedRecords(8).left(5 * 831));
}

TEST_F(LibraryFile, EveryByteSurvivesLoadAndSave)
{
    QByteArray bytes = patternedRecords(2);
    // A bend direction of 7 in the second record's third element.
    bytes[831 + 639 + 4] = 7;
    // The third direction starts at 639 + 2 * 2 in its record, low byte first. The high byte is
    // cleared too, or the pattern's value there would be read as part of the number.
    bytes[831 + 639 + 5] = 0;
    drives.writeFile(kLibrary, bytes);
    BendTypeLibrary library;
    ASSERT_TRUE(load(library));
    EXPECT_EQ(library[2].bendDirection(3), 7);
    EXPECT_EQ(library[1].spare(), bytes.mid(677, 154));
    ASSERT_TRUE(save(library));
    EXPECT_EQ(drives.readFile(kLibrary), bytes);
}

// Dates decide, not hours: at 10:30 a file from 23:59 the evening before is 10 hours 31 minutes
// old and is copied, while one from 00:01 the same day is 10 hours 29 minutes old and is not. A
// time ahead of the clock gives no copy either.
TEST_F(LibraryFile, BackupIsTakenOnlyWhenTheFileIsFromAnEarlierCalendarDay)
{
    const QDateTime now(QDate(2026, 6, 15), QTime(10, 30));
    struct Case {
        const char* name;
        QDateTime modified;
        bool copied;
    };
    const Case cases[] = {
        {"yesterday late", QDateTime(QDate(2026, 6, 14), QTime(23, 59)), true},
        {"a year ago", QDateTime(QDate(2025, 6, 15), QTime(10, 30)), true},
        {"today early", QDateTime(QDate(2026, 6, 15), QTime(0, 1)), false},
        {"today later", QDateTime(QDate(2026, 6, 15), QTime(18, 0)), false},
        {"tomorrow", QDateTime(QDate(2026, 6, 16), QTime(9, 0)), false},
    };
    test.clock.set(now);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(drives.host(kBackup));
        drives.writeFile(kLibrary, patternedRecords(2));
        // Has to follow the write, which itself gives the file a new time.
        drives.setModified(kLibrary, c.modified);
        BendTypeLibrary library;
        ASSERT_TRUE(load(library));
        EXPECT_EQ(drives.exists(kBackup), c.copied);
        if (c.copied) {
            EXPECT_EQ(drives.readFile(kBackup), patternedRecords(2));
        }
        EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    }
}

// The first load copies yesterday's file. The save gives the file today's date, so the later loads
// find nothing to back up and leave the copy of the two original records alone.
TEST_F(LibraryFile, BackupKeepsTheLibraryAsItWasBeforeTheDaysFirstSave)
{
    const QByteArray before = patternedRecords(2);
    drives.writeFile(kLibrary, before);
    drives.setModified(kLibrary, daysAgo(1));
    BendTypeLibrary library;
    ASSERT_TRUE(load(library));
    EXPECT_EQ(drives.readFile(kBackup), before);

    library.append(record(QStringLiteral("H51")));
    ASSERT_TRUE(save(library));
    ASSERT_TRUE(load(library));
    ASSERT_TRUE(save(library));
    ASSERT_TRUE(load(library));
    EXPECT_EQ(library.count(), 3);
    EXPECT_EQ(drives.readFile(kBackup), before);
}

// An extension of .DAT is swapped for .BAK, while .TXT is kept and .BAK added to it. An empty or
// blank path stands for the standard file, whose drive d: then comes out in upper case as well.
TEST_F(LibraryFile, PathIsTrimmedAndUpperCasedAndNamesTheBackup)
{
    struct Case {
        const char16_t* given;
        const char16_t* read;
        const char16_t* backup;
    };
    const Case cases[] = {
        {u"c:\\temp\\lib.dat", u"C:\\TEMP\\LIB.DAT", u"C:\\TEMP\\LIB.BAK"},
        {u"  a:\\bendario.dat ", u"A:\\BENDARIO.DAT", u"A:\\BENDARIO.BAK"},
        {u"c:\\x\\lib.txt", u"C:\\X\\LIB.TXT", u"C:\\X\\LIB.TXT.BAK"},
        {u"", u"D:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT", u"D:\\KORDEX\\DATA\\BENDING\\BENDARIO.BAK"},
        {u"   ", u"D:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT", u"D:\\KORDEX\\DATA\\BENDING\\BENDARIO.BAK"},
    };
    ProgramSettings settings;
    settings.DataDrive = QStringLiteral("d:");
    for (const Case& c : cases) {
        const QString read = LibraryFilePath(QString::fromUtf16(c.given), settings);
        EXPECT_EQ(read, QString::fromUtf16(c.read));
        EXPECT_EQ(LibraryBackupPath(read), QString::fromUtf16(c.backup));
    }
    // The save always writes the standard file as the setting gives it.
    EXPECT_EQ(StandardLibraryPath(settings), QStringLiteral("d:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT"));
}

// The path is turned into C:\TEMP\LIB.DAT, yet lib.dat must be found on a file system that tells
// the cases apart. The file keeps its name; the backup is a new file and takes the upper-case one.
TEST_F(LibraryFile, LowerCasePathIsReadAndBackedUpUnderUpperCaseName)
{
    QDir(drives.root()).mkpath(QStringLiteral("c/temp"));
    const QString folder = drives.root() + QStringLiteral("/c/temp");
    drives.writeFile(QStringLiteral("C:\\temp\\lib.dat"), patternedRecords(1));
    drives.setModified(QStringLiteral("C:\\temp\\lib.dat"), daysAgo(2));
    BendTypeLibrary library;
    ASSERT_TRUE(load(library, QStringLiteral("c:\\temp\\lib.dat"))) << error.toStdString();
    EXPECT_EQ(QByteArray(library.data(), library.byteSize()), patternedRecords(1));
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, QStringList({QStringLiteral("LIB.BAK"), QStringLiteral("lib.dat")}));
}

// A failed backup is not a failed load: both records arrive, and the message naming the backup's
// path goes to warning.
TEST_F(LibraryFile, BackupThatCannotBeWrittenIsReportedAndTheLoadGoesOn)
{
    drives.writeFile(kLibrary, patternedRecords(2));
    drives.setModified(kLibrary, daysAgo(1));
    drives.makeFolder(kBackup); // a folder where the backup should go
    BendTypeLibrary library;
    ASSERT_TRUE(load(library)) << error.toStdString();
    EXPECT_EQ(library.count(), 2);
    EXPECT_TRUE(warning.contains(kBackup)) << warning.toStdString();
}

// With saving switched off, save reports success but writes nothing. The library holds two
// records, the blank one it starts with and H51, so a write would change the three on disk.
TEST_F(LibraryFile, SaveDisabledLeavesTheFileUntouched)
{
    test.settings().LibrarySaveDisabled = true;
    drives.writeFile(kLibrary, patternedRecords(3));
    const QDateTime stamp = daysAgo(3);
    drives.setModified(kLibrary, stamp);
    BendTypeLibrary library;
    library.append(record(QStringLiteral("H51")));
    EXPECT_TRUE(save(library));
    EXPECT_EQ(drives.readFile(kLibrary), patternedRecords(3));
    EXPECT_EQ(drives.modified(kLibrary), stamp);

    QFile::remove(drives.host(kLibrary));
    EXPECT_TRUE(save(library));
    EXPECT_FALSE(drives.exists(kLibrary));
}

TEST_F(LibraryFile, SaveOnAMissingDriveReportsThePath)
{
    test.settings().DataDrive = QStringLiteral("Q:");
    BendTypeLibrary library;
    EXPECT_FALSE(save(library));
    EXPECT_TRUE(error.contains(QStringLiteral("Q:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT"))) << error.toStdString();
}

// The setting may hold more than a drive letter: the fixed part of the path is put after
// C:\ELSEWHERE, and the save makes the folders. A new library's one blank record is what gets
// written.
TEST_F(LibraryFile, SaveMakesAMissingLibraryFolder)
{
    test.settings().DataDrive = QStringLiteral("C:\\ELSEWHERE");
    BendTypeLibrary library;
    EXPECT_TRUE(save(library)) << error.toStdString();
    EXPECT_EQ(
        drives.readFile(QStringLiteral("C:\\ELSEWHERE\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT")), QByteArray(831, '\0'));
}

#ifdef Q_OS_UNIX
// The limit of 8310 bytes lies between the old file's 6648 and the 16620 that twenty records need,
// so writing starts and then breaks off. The old file stays whole only if the new bytes go
// elsewhere first.
TEST_F(LibraryFile, SaveThatFailsHalfWayLeavesTheOldFileWhole)
{
    const QByteArray old = patternedRecords(8);
    drives.writeFile(kLibrary, old);
    BendTypeLibrary library;
    ASSERT_TRUE(load(library));
    library.resize(20);
    library[20] = record(QStringLiteral("H51"));
    {
        const FileSizeLimit limit(10 * 831);
        EXPECT_FALSE(save(library));
    }
    EXPECT_TRUE(error.contains(kLibrary)) << error.toStdString();
    EXPECT_EQ(drives.readFile(kLibrary), old);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"))).entryList(QDir::Files),
        QStringList({QStringLiteral("BENDARIO.DAT")}));
}
#endif

// A device that takes or gives `limit` bytes and then fails.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray content, qint64 limit)
        : m_content(std::move(content))
        , m_limit(limit)
    {
    }
    // As a random-access device it answers size() with the whole content even where the limit is
    // lower, so a reader expects more bytes than it will get.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_content.size(); }
    QByteArray written;

protected:
    // Gives what it can up to the limit and fails on the next call: with a limit of 500, a large
    // read returns 500 bytes and the one after it -1. The position is the device's own m_readAt,
    // so seeking does not move it.
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 at = m_readAt;
        if (at >= m_limit) {
            setErrorString(QStringLiteral("injected read failure"));
            return -1;
        }
        const qint64 n = std::min({max, m_limit - at, static_cast<qint64>(m_content.size()) - at});
        std::memcpy(data, m_content.constData() + at, static_cast<std::size_t>(n));
        m_readAt += n;
        return n;
    }
    qint64 writeData(const char* data, qint64 len) override
    {
        // The bytes already written serve as the count. A write across the limit is accepted in
        // part, and the failure comes with the next one.
        const qint64 room = m_limit - written.size();
        if (room <= 0) {
            setErrorString(QStringLiteral("injected write failure"));
            return -1;
        }
        const qint64 n = std::min(len, room);
        written.append(data, n);
        return n;
    }

private:
    QByteArray m_content;
    qint64 m_limit;
    qint64 m_readAt = 0;
};

TEST(LibraryDevice, WriteThatFailsReportsTheReason)
{
    BendTypeLibrary library(3);
    FailingDevice device({}, 1000);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QString error;
    EXPECT_FALSE(WriteBendTypeLibrary(device, library, &error));
    EXPECT_EQ(error, QStringLiteral("injected write failure"));
}

// The device fails at once, within the first record, and after two whole records of three. Even in
// the last case the records already read must not show, so the library may change only once the
// read has succeeded.
TEST(LibraryDevice, ReadThatFailsLeavesTheLibraryAsItWas)
{
    BendTypeLibrary library(2);
    library[1] = record(QStringLiteral("H51"));
    const BendTypeLibrary before = library;
    for (const qint64 limit : {qint64(0), qint64(500), qint64(2 * 831)}) {
        FailingDevice device(patternedRecords(3), limit);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QString error;
        EXPECT_FALSE(ReadBendTypeLibrary(device, library, &error));
        EXPECT_EQ(error, QStringLiteral("injected read failure"));
        EXPECT_EQ(library, before);
    }
}

// A piece shorter than a record counts as trailing even when it fills the start of the only
// record: 830 bytes give one record, no whole ones and 830 trailing. With 1667 bytes, two records
// are kept and 5 bytes dropped.
TEST(LibraryDevice, ReadReportsWholeRecordsAndTrailingBytes)
{
    struct Case {
        int bytes;
        int records;
        int wholeRecords;
        int trailing;
    };
    const Case cases[] = {{0, 1, 0, 0}, {1, 1, 0, 1}, {830, 1, 0, 830}, {831, 1, 1, 0}, {2 * 831 + 5, 2, 2, 5}};
    for (const Case& c : cases) {
        QByteArray bytes = patternedRecords(3).left(c.bytes);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        BendTypeLibrary library;
        LibraryReadInfo info;
        ASSERT_TRUE(ReadBendTypeLibrary(buffer, library, nullptr, &info));
        EXPECT_EQ(library.count(), c.records) << c.bytes;
        EXPECT_EQ(info.wholeRecords, c.wholeRecords) << c.bytes;
        EXPECT_EQ(info.trailingBytes, c.trailing) << c.bytes;
        EXPECT_EQ(QByteArray(library.data(), std::min<qsizetype>(c.bytes, library.byteSize())),
            bytes.left(library.byteSize()));
    }
}

// A large file is read in parts side by side: every byte lands where it stood, from wherever the file was
// positioned, and the file is left positioned after the whole records, as one read would leave it.
TEST(LibraryDevice, LargeFileIsReadWholeAndInPlace)
{
    constexpr qint64 kLead = 1'000;
    constexpr int kRecords = 24'000; // about 20 MB: several parts of several blocks
    QByteArray bytes(kLead + qint64(kRecords) * BendTypeRecord::kSize + 17, Qt::Uninitialized);
    // Bits 13 to 20 of the product are kept, so the pattern repeats only after 2^21 bytes, and a
    // block put down a little off its place does not match.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((quint64(i) * 2654435761u) >> 13);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    ASSERT_EQ(file.write(bytes), bytes.size());
    // Brings Qt's buffered bytes into the file itself, where a reader with its own access to the
    // file finds them.
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.seek(kLead));

    BendTypeLibrary library;
    LibraryReadInfo info;
    QString error;
    ASSERT_TRUE(ReadBendTypeLibrary(file, library, &error, &info)) << error.toStdString();
    ASSERT_EQ(library.count(), kRecords);
    EXPECT_EQ(info.trailingBytes, 17);
    EXPECT_TRUE(std::memcmp(library.data(), bytes.constData() + kLead, std::size_t(library.byteSize())) == 0);
    // 1000 + 24000 * 831 = 19945000, with the 17 trailing bytes still ahead.
    EXPECT_EQ(file.pos(), kLead + library.byteSize());

    // The prints the reading threads take are those of the records read, the ones split between two parts
    // included.
    ASSERT_TRUE(file.seek(kLead));
    BendTypeLibrary again;
    LibraryPrints prints;
    ASSERT_TRUE(ReadBendTypeLibrary(file, again, &error, nullptr, &prints)) << error.toStdString();
    EXPECT_TRUE(prints == PrintsOf(library));
}

TEST_F(LibraryFile, FileTooLargeForALibraryIsRefusedAndTheLibraryKept)
{
    drives.writeFile(kLibrary, QByteArray());
    {
        QFile file(drives.host(kLibrary));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(qint64(kMaxLibraryRecords + 1) * 831)); // sparse: no disk used
    }
    BendTypeLibrary library(2);
    library[2] = record(QStringLiteral("H51"));
    const BendTypeLibrary before = library;
    EXPECT_FALSE(load(library));
    EXPECT_TRUE(error.contains(kLibrary)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    EXPECT_EQ(library, before);
}

TEST_F(LibraryFile, LocalCopyIsReadAndThenDeleted)
{
    test.settings().UseLocalCopy = true;
    test.settings().LocalCopyFolder = QStringLiteral("C:\\KORDEX\\SYSTEM\\misc\\");
    drives.makeFolder(test.settings().LocalCopyFolder);
    drives.writeFile(kLibrary, patternedRecords(4));
    BendTypeLibrary library;
    ASSERT_TRUE(load(library)) << error.toStdString();
    EXPECT_EQ(library.count(), 4);
    EXPECT_FALSE(drives.exists(QStringLiteral("C:\\KORDEX\\SYSTEM\\misc\\BENDARIO.DAT")));
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
}

// The folder is the library's own, spelled in small letters, so a copy there would have the
// library's own path. Deleting it after the read would delete the library, so the two paths must
// be recognised as one despite their case.
TEST_F(LibraryFile, LocalCopyFolderHoldingTheLibraryDoesNotDeleteIt)
{
    test.settings().UseLocalCopy = true;
    test.settings().LocalCopyFolder = QStringLiteral("c:\\kordex\\data\\bending\\");
    drives.writeFile(kLibrary, patternedRecords(4));
    BendTypeLibrary library;
    ASSERT_TRUE(load(library)) << error.toStdString();
    EXPECT_EQ(library.count(), 4);
    EXPECT_EQ(drives.readFile(kLibrary), patternedRecords(4));
}

// Records count from 1, so find can use 0 for not found. It ignores case and the blank and NUL
// around the code.
TEST(BendTypeLibrary, FindAndRemoveKeepAtLeastOneRecord)
{
    BendTypeLibrary library(3);
    library[1] = record(QStringLiteral("H51"));
    library[2] = record(QStringLiteral("7"));
    library[3] = record(QStringLiteral("A1"));
    EXPECT_EQ(library.find(QStringLiteral(" h51\0")), 1);
    EXPECT_EQ(library.find(QStringLiteral("A1")), 3);
    EXPECT_EQ(library.find(QStringLiteral("X")), 0);
    library.remove(2);
    ASSERT_EQ(library.count(), 2);
    EXPECT_EQ(library[2], record(QStringLiteral("A1")));
    library.remove(1);
    // Removing the last record left clears it instead, and resize(0) likewise stops at one record.
    library.remove(1);
    ASSERT_EQ(library.count(), 1);
    EXPECT_TRUE(library[1].isAllZero());
    library.resize(0);
    EXPECT_EQ(library.count(), 1);
}

// A large library's records start inside their block at an offset (on a large page): growing it, copying
// and moving it must keep every record, and free the block it was given.
TEST(BendTypeLibrary, LargeLibraryKeepsItsRecordsWhenItGrowsIsCopiedAndMoved)
{
    constexpr int kRecords = 12'000; // about 10 MB
    BendTypeLibrary library(kRecords);
    for (int i = 1; i <= kRecords; ++i)
        library[i].setBendDirection(1, i % 5);
    library[kRecords] = record(QStringLiteral("Z9"));
    const BendTypeLibrary copy = library;
    library.append(record(QStringLiteral("N1")));
    ASSERT_EQ(library.count(), kRecords + 1);
    EXPECT_EQ(library[kRecords + 1], record(QStringLiteral("N1")));
    EXPECT_EQ(library[kRecords], record(QStringLiteral("Z9")));
    for (int i = 1; i < kRecords; ++i)
        ASSERT_EQ(library[i].bendDirection(1), i % 5) << "record " << i;
    BendTypeLibrary moved = std::move(library);
    EXPECT_EQ(moved.count(), kRecords + 1);
    moved.resize(kRecords);
    EXPECT_TRUE(moved == copy);
    // Gives library a large block again, so the move assignment has to release one as well as take
    // one over.
    library = BendTypeLibrary(kRecords);
    library = std::move(moved);
    EXPECT_TRUE(library == copy);
}

} // namespace
