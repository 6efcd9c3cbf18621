#include "util/files.h"

#include "fakes.h"
#include "platform/hostpaths.h"
#include "tempdrives.h"
#include "util/pause.h"
#include "util/soundcue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(FileExists, FilesOnlyAndNeverFails)
{
    TempDrives drives;
    drives.writeFile(QStringLiteral("C:\\KORDEX\\A.TXT"), "x");
    drives.writeFile(QStringLiteral("C:\\KORDEX\\.hidden"), "x");
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\KORDEX\\A.TXT")));
    EXPECT_TRUE(FileExists(QStringLiteral("c:\\kordex\\a.txt")));
    EXPECT_TRUE(FileExists(QStringLiteral("C:\\KORDEX\\.hidden")));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\KORDEX")));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\KORDEX\\B.TXT")));
    EXPECT_FALSE(FileExists(QStringLiteral("Q:\\KORDEX\\A.TXT")));
    EXPECT_FALSE(FileExists(QStringLiteral("   ")));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\KORDEX\\A.TXT\\X")));
}

TEST(FolderExists, FoldersFilesAndTrailingSeparator)
{
    TempDrives drives;
    drives.writeFile(QStringLiteral("C:\\KORDEX\\DATA\\F.DAT"), "x");
    EXPECT_TRUE(FolderExists(QStringLiteral("C:\\KORDEX\\DATA\\")));
    EXPECT_TRUE(FolderExists(QStringLiteral("C:\\kordex\\data")));
    EXPECT_TRUE(FolderExists(QStringLiteral("C:\\KORDEX\\DATA\\F.DAT")));
    EXPECT_TRUE(FolderExists(QStringLiteral("C:\\")));
    EXPECT_TRUE(FolderExists(QStringLiteral("C:")));
    EXPECT_FALSE(FolderExists(QStringLiteral("C:\\NOPE\\")));
    EXPECT_FALSE(FolderExists(QStringLiteral("D:\\")));
    EXPECT_FALSE(FolderExists(QString()));
}

TEST(MakeFolder, BuildsMissingParents)
{
    TempDrives drives;
    MakeFolder(QStringLiteral("C:\\A\\B\\C\\"));
    EXPECT_TRUE(QDir(drives.root() + QStringLiteral("/c/A/B/C")).exists());
    // An existing folder in another case is used, not doubled.
    MakeFolder(QStringLiteral("c:\\a\\b\\d"));
    EXPECT_TRUE(QDir(drives.root() + QStringLiteral("/c/A/B/d")).exists());
    EXPECT_FALSE(QDir(drives.root() + QStringLiteral("/c/a")).exists());
    // A drive that does not exist makes nothing and does not fail.
    MakeFolder(QStringLiteral("Q:\\X\\Y"));
    EXPECT_FALSE(QDir(drives.root() + QStringLiteral("/q")).exists());
}

TEST(RetryFor, GivesUpAfterItsTime)
{
    QElapsedTimer timer;
    timer.start();
    int tries = 0;
    EXPECT_FALSE(RetryFor(60, [&] {
        ++tries;
        return false;
    }));
    EXPECT_GE(timer.elapsed(), 60);
    EXPECT_GT(tries, 1);

    int calls = 0;
    EXPECT_TRUE(RetryFor(1000, [&] { return ++calls == 3; }));
    EXPECT_EQ(calls, 3);
}

TEST(FileLenRetry, ReportsAMissingFileInsteadOfHanging)
{
    TempDrives drives;
    TestProgram t;
    drives.writeFile(QStringLiteral("C:\\X.DAT"), QByteArray(1662, 'a'));
    qint64 length = -1;
    EXPECT_TRUE(FileLenRetry(t.settings().FileRetryMillis, QStringLiteral("C:\\X.DAT"), length));
    EXPECT_EQ(length, 1662);
    QString error;
    EXPECT_FALSE(FileLenRetry(t.settings().FileRetryMillis, QStringLiteral("C:\\NONE.DAT"), length, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("C:\\NONE.DAT"))) << error.toStdString();
}

TEST(OpenSharedForRead, ReadsThroughALocalCopyWhenAsked)
{
    TempDrives drives(QStringLiteral("CD"));
    TestProgram t;
    drives.writeFile(QStringLiteral("D:\\KORDEX\\DATA\\lib.dat"), "records");
    drives.makeFolder(QStringLiteral("C:\\KORDEX\\SYSTEM\\misc"));

    QString local = QStringLiteral("untouched");
    QFile direct;
    ASSERT_TRUE(
        OpenSharedForRead(t.settings().sharedRead(), local, QStringLiteral("D:\\KORDEX\\DATA\\lib.dat"), direct));
    EXPECT_EQ(local, QStringLiteral("untouched"));
    EXPECT_EQ(direct.readAll(), QByteArray("records"));

    t.settings().UseLocalCopy = true;
    t.settings().LocalCopyFolder = QStringLiteral("C:\\KORDEX\\SYSTEM\\misc\\");
    QFile viaCopy;
    ASSERT_TRUE(
        OpenSharedForRead(t.settings().sharedRead(), local, QStringLiteral("D:\\KORDEX\\DATA\\lib.dat"), viaCopy));
    EXPECT_EQ(local, QStringLiteral("C:\\KORDEX\\SYSTEM\\misc\\LIB.DAT"));
    EXPECT_EQ(viaCopy.readAll(), QByteArray("records"));
    EXPECT_EQ(drives.readFile(local), QByteArray("records"));

    QFile missing;
    QString error;
    t.settings().UseLocalCopy = false;
    EXPECT_FALSE(OpenSharedForRead(t.settings().sharedRead(), local, QStringLiteral("D:\\NONE"), missing, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("D:\\NONE")));
}

TEST(DeleteFileRetry, MissingFileIsNoFailure)
{
    TempDrives drives;
    drives.writeFile(QStringLiteral("C:\\A.TXT"), "x");
    EXPECT_TRUE(DeleteFileRetry(QStringLiteral("C:\\A.TXT")));
    EXPECT_FALSE(drives.exists(QStringLiteral("C:\\A.TXT")));
    EXPECT_TRUE(DeleteFileRetry(QStringLiteral("C:\\A.TXT")));
}

TEST(SaveAtomically, FailedWriteKeepsTheOldFileWhole)
{
    TempDrives drives;
    drives.writeFile(QStringLiteral("C:\\LIB.DAT"), "old content");
    QString error;
    EXPECT_FALSE(SaveAtomically(
        QStringLiteral("C:\\LIB.DAT"),
        [](QIODevice& d) {
            d.write("new, but");
            return false;
        },
        &error));
    EXPECT_EQ(drives.readFile(QStringLiteral("C:\\LIB.DAT")), QByteArray("old content"));
    EXPECT_TRUE(error.contains(QStringLiteral("C:\\LIB.DAT")));
    EXPECT_EQ(
        QDir(drives.root() + QStringLiteral("/c")).entryList(QDir::Files), QStringList{QStringLiteral("LIB.DAT")});

    EXPECT_TRUE(SaveAtomically(QStringLiteral("C:\\LIB.DAT"), QByteArray("new")));
    EXPECT_EQ(drives.readFile(QStringLiteral("C:\\LIB.DAT")), QByteArray("new"));

    EXPECT_FALSE(SaveAtomically(QStringLiteral("C:\\NO\\SUCH\\FOLDER\\X.DAT"), QByteArray("x"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("C:\\NO\\SUCH\\FOLDER\\X.DAT")));
}

// Large enough to go out in several pieces and to replace a large file, as a library of many bend types does.
TEST(StagedSave, TheFileIsReplacedAtTheCommitOnlyAndNothingElseIsLeft)
{
    TempDrives drives;
    const QString path = QStringLiteral("C:\\LIB.DAT");
    QByteArray old(12 << 20, 'o');
    drives.writeFile(path, old);
    QByteArray fresh(old.size(), '\0');
    for (qsizetype i = 0; i < fresh.size(); ++i)
        fresh[i] = char('a' + i % 23);
    const auto leftovers
        = [&] { return QDir(drives.root() + QStringLiteral("/c")).entryList(QDir::Files | QDir::Hidden); };

    {
        StagedSave save(path);
        ASSERT_TRUE(save.open());
        ASSERT_TRUE(save.write(fresh.constData(), fresh.size()));
        ASSERT_TRUE(save.writeAt(5 << 20, "patch", 5));
        ASSERT_TRUE(save.sync());
        EXPECT_EQ(drives.readFile(path), old);
        ASSERT_TRUE(save.commit());
    }
    fresh.replace(5 << 20, 5, "patch");
    EXPECT_EQ(drives.readFile(path), fresh);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("LIB.DAT")});

    // Given up: by cancelling, by a stop asked for while writing, by a last check that fails, or by going.
    std::atomic<bool> stop = true;
    QString why;
    const std::vector<std::pair<const char*, std::function<bool(StagedSave&)>>> givenUp = {
        {"cancelled",
            [&](StagedSave& s) {
                s.write(old.constData(), old.size());
                s.cancel();
                return false;
            }},
        {"stopped", [&](StagedSave& s) { return s.write(old.constData(), old.size(), nullptr, &stop); }},
        {"refused at the commit",
            [&](StagedSave& s) {
                return s.write(old.constData(), old.size()) && s.sync()
                    && s.commit(
                        [](QString* reason) {
                            *reason = QStringLiteral("not now");
                            return false;
                        },
                        &why);
            }},
        {"gone", [&](StagedSave& s) { return s.write(old.constData(), old.size()) && false; }},
    };
    for (const auto& [name, step] : givenUp) {
        SCOPED_TRACE(name);
        {
            StagedSave save(path);
            ASSERT_TRUE(save.open());
            EXPECT_FALSE(step(save));
        }
        EXPECT_EQ(drives.readFile(path), fresh);
        EXPECT_EQ(leftovers(), QStringList{QStringLiteral("LIB.DAT")});
    }
    EXPECT_EQ(why, QStringLiteral("Could not write C:\\LIB.DAT: not now."));
}

TEST(CopyFileReplacing, ReplacesTheTarget)
{
    TempDrives drives(QStringLiteral("AC"));
    drives.writeFile(QStringLiteral("C:\\SRC.DAT"), QByteArray(3000000, 'z'));
    drives.writeFile(QStringLiteral("A:\\DST.DAT"), "older");
    EXPECT_TRUE(CopyFileReplacing(QStringLiteral("C:\\SRC.DAT"), QStringLiteral("A:\\DST.DAT")));
    EXPECT_EQ(drives.readFile(QStringLiteral("A:\\DST.DAT")), QByteArray(3000000, 'z'));
    QString error;
    EXPECT_FALSE(CopyFileReplacing(QStringLiteral("C:\\NONE"), QStringLiteral("A:\\X"), &error));
    EXPECT_FALSE(drives.exists(QStringLiteral("A:\\X")));
    EXPECT_FALSE(CopyFileReplacing(QStringLiteral("C:\\SRC.DAT"), QStringLiteral("B:\\X"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("B:\\X")));
}

// A drives folder with a folder beside it that no write may reach.
class PlantedLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(top.isValid());
        ASSERT_TRUE(QDir(top.path()).mkpath(QStringLiteral("drives/c/KORDEX")));
        ASSERT_TRUE(QDir(top.path()).mkpath(QStringLiteral("shared/KORDEX")));
        ASSERT_TRUE(QDir(top.path()).mkpath(QStringLiteral("outside")));
        // Drive D is a link to a folder elsewhere, as a mounted share is.
        ASSERT_TRUE(QFile::link(top.path() + QStringLiteral("/shared"), top.path() + QStringLiteral("/drives/d")));
        HostPaths::setDrivesFolder(top.path() + QStringLiteral("/drives"));
        reset();
    }
    void TearDown() override { HostPaths::setDrivesFolder(QString()); }

    void reset()
    {
        QFile::remove(at(QStringLiteral("outside/new")));
        QFile::remove(at(QStringLiteral("drives/c/KORDEX/made.txt")));
        write(top.path() + QStringLiteral("/outside/victim"), "keep me");
        write(top.path() + QStringLiteral("/drives/c/KORDEX/real.txt"), "old");
        write(top.path() + QStringLiteral("/shared/KORDEX/onshare.txt"), "old");
        write(top.path() + QStringLiteral("/drives/c/SRC.DAT"), "new");
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    QString at(const QString& relative) const { return top.path() + u'/' + relative; }

    QTemporaryDir top;
};

TEST_F(PlantedLinkTest, WritesGoThroughLinksWithinTheDrivesAndNeverOutside)
{
    struct Case {
        const char* name;
        QString target; // what the link C:\KORDEX\X.TXT leads to
        const char* expectedThere; // its content afterwards
        bool written;
    };
    const Case cases[] = {
        {"to a file on the same drive", at(QStringLiteral("drives/c/KORDEX/real.txt")), "new", true},
        {"to a file on a drive that is a link", at(QStringLiteral("shared/KORDEX/onshare.txt")), "new", true},
        {"through the drive's link", at(QStringLiteral("drives/d/KORDEX/onshare.txt")), "new", true},
        {"relative, within the drive", QStringLiteral("real.txt"), "new", true},
        {"to a file outside", at(QStringLiteral("outside/victim")), "keep me", false},
        {"relative, leading outside", QStringLiteral("../../../outside/victim"), "keep me", false},
        {"to a missing file outside", at(QStringLiteral("outside/new")), "(none)", false},
        {"to a missing file on the drive", at(QStringLiteral("drives/c/KORDEX/made.txt")), "new", true},
    };
    using Writer = std::function<bool(const QString&, QString*)>;
    const std::pair<const char*, Writer> writers[] = {
        {"SaveAtomically", [](const QString& p, QString* e) { return SaveAtomically(p, QByteArray("new"), e); }},
        {"CopyFileReplacing",
            [](const QString& p, QString* e) { return CopyFileReplacing(QStringLiteral("C:\\SRC.DAT"), p, e); }},
    };
    const QString link = at(QStringLiteral("drives/c/KORDEX/X.TXT"));
    for (const auto& [writerName, writer] : writers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writerName) + ", link " + c.name);
            reset();
            QFile::remove(link);
            ASSERT_TRUE(QFile::link(c.target, link));
            const QString target = QFileInfo(link).symLinkTarget();
            QString error;
            // Wrapped in a retry as the program wraps its writes: a refusal ends it at the first try.
            int tries = 0;
            EXPECT_EQ(RetryFor(2000,
                          [&] {
                              ++tries;
                              return writer(QStringLiteral("C:\\KORDEX\\X.TXT"), &error);
                          }),
                c.written)
                << error.toStdString();
            EXPECT_EQ(tries, 1);
            EXPECT_EQ(read(target), QByteArray(c.expectedThere));
            // The link itself stays a link; what was written lies at its target.
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            if (!c.written) {
                EXPECT_TRUE(error.contains(QStringLiteral("C:\\KORDEX\\X.TXT"))) << error.toStdString();
                EXPECT_TRUE(error.contains(QStringLiteral("outside the drives folder"))) << error.toStdString();
            }
            EXPECT_EQ(QDir(at(QStringLiteral("outside"))).entryList(QDir::Files | QDir::Hidden),
                QStringList{QStringLiteral("victim")});
            EXPECT_EQ(read(at(QStringLiteral("outside/victim"))), QByteArray("keep me"));
        }
    }
}

TEST_F(PlantedLinkTest, ALoopOfLinksIsRefused)
{
    ASSERT_TRUE(QFile::link(at(QStringLiteral("drives/c/KORDEX/B")), at(QStringLiteral("drives/c/KORDEX/A"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("drives/c/KORDEX/A")), at(QStringLiteral("drives/c/KORDEX/B"))));
    QString error;
    int tries = 0;
    EXPECT_FALSE(RetryFor(2000, [&] {
        ++tries;
        return SaveAtomically(QStringLiteral("C:\\KORDEX\\A"), QByteArray("x"), &error);
    }));
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(error.contains(QStringLiteral("loop"))) << error.toStdString();
}

TEST_F(PlantedLinkTest, AWorkFileReplacesTheLinkAndNeverWritesThrough)
{
    // The work file lies in the current folder, outside the drives folder.
    ASSERT_TRUE(QDir(top.path()).mkpath(QStringLiteral("work")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(at(QStringLiteral("work"))));
    for (const QString& target : {at(QStringLiteral("outside/victim")), at(QStringLiteral("drives/c/KORDEX/real.txt")),
             at(QStringLiteral("outside/missing"))}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(at(QStringLiteral("work/temp.TXT")));
        ASSERT_TRUE(QFile::link(target, at(QStringLiteral("work/temp.TXT"))));
        QString error;
        EXPECT_TRUE(ReplaceFileAtomically(QStringLiteral("temp.TXT"), QByteArray("printout"), &error))
            << error.toStdString();
        EXPECT_FALSE(QFileInfo(at(QStringLiteral("work/temp.TXT"))).isSymLink());
        EXPECT_EQ(read(at(QStringLiteral("work/temp.TXT"))), QByteArray("printout"));
        EXPECT_EQ(QDir(at(QStringLiteral("work"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("temp.TXT")});
    }
    EXPECT_EQ(read(at(QStringLiteral("outside/victim"))), QByteArray("keep me"));
    EXPECT_EQ(read(at(QStringLiteral("drives/c/KORDEX/real.txt"))), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("outside/missing"))));
    // A plain file is replaced as well, and a second use leaves only the second content.
    EXPECT_TRUE(ReplaceFileAtomically(QStringLiteral("temp.TXT"), QByteArray("second")));
    EXPECT_EQ(read(at(QStringLiteral("work/temp.TXT"))), QByteArray("second"));
    QDir::setCurrent(previous);
}

TEST(Pause, WaitsAtLeastTheTimeAsked)
{
    QElapsedTimer timer;
    timer.start();
    Pause(0.05);
    EXPECT_GE(timer.elapsed(), 50);
    Pause(0);
    Pause(-1);
}

struct CueCase {
    const char* name;
    QStringList present; // under C:\ of the drives folder
    QString alertSetting;
    int kind;
    QString expected; // Windows path of the file played, empty for silence
};

TEST(PlayCue, ChoosesTheFileByItsOrder)
{
    const QString media = QStringLiteral("C:\\windows\\media\\");
    const QString nt = QStringLiteral("C:\\winnt\\media\\");
    const std::vector<CueCase> cases = {
        {"alert default", {media + QStringLiteral("music~16.wav"), media + QStringLiteral("ir_begin.wav")}, {}, 2,
            media + QStringLiteral("music~16.wav")},
        {"alert second", {media + QStringLiteral("ir_begin.wav")}, QStringLiteral("C:\\NONE.WAV"), 2,
            media + QStringLiteral("ir_begin.wav")},
        {"alert xp", {media + QStringLiteral("Windows XP Error.wav")}, QStringLiteral("C:\\NONE.WAV"), 2,
            media + QStringLiteral("Windows XP Error.wav")},
        {"alert winnt", {nt + QStringLiteral("Windows XP Error.wav")}, {}, 2,
            nt + QStringLiteral("Windows XP Error.wav")},
        {"alert setting", {media + QStringLiteral("music~16.wav"), QStringLiteral("C:\\MY.WAV")},
            QStringLiteral("C:\\MY.WAV"), 2, QStringLiteral("C:\\MY.WAV")},
        {"done default", {media + QStringLiteral("tada.wav")}, {}, 1, media + QStringLiteral("tada.wav")},
        {"done winnt", {nt + QStringLiteral("tada.wav")}, {}, 1, nt + QStringLiteral("tada.wav")},
        {"nothing", {}, {}, 2, QString()},
        {"other kind", {media + QStringLiteral("tada.wav")}, {}, 3, QString()},
    };
    for (const CueCase& c : cases) {
        TempDrives drives;
        TestProgram t;
        for (const QString& f : c.present)
            drives.writeFile(f, "RIFF");
        t.settings().AlertSoundFile = c.alertSetting;
        PlayCue(c.kind, t.settings().cueFiles(), t.sound);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(t.sound.played.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(t.sound.played.size(), 1) << c.name;
            EXPECT_EQ(t.sound.played[0], HostPaths::toHost(c.expected)) << c.name;
        }
    }
}

TEST(PlayCue, DoneCueTakesTheSettingWhenItExists)
{
    TempDrives drives;
    TestProgram t;
    drives.writeFile(QStringLiteral("C:\\windows\\media\\tada.wav"), "RIFF");
    drives.writeFile(QStringLiteral("C:\\SOUNDS\\DONE.WAV"), "RIFF");
    t.settings().DoneSoundFile = QStringLiteral("C:\\SOUNDS\\DONE.WAV");
    PlayCue(Cue::Done, t.settings().cueFiles(), t.sound);
    t.settings().DoneSoundFile = QStringLiteral("C:\\SOUNDS\\GONE.WAV");
    PlayCue(Cue::Done, t.settings().cueFiles(), t.sound);
    ASSERT_EQ(t.sound.played.size(), 2);
    EXPECT_EQ(t.sound.played[0], HostPaths::toHost(QStringLiteral("C:\\SOUNDS\\DONE.WAV")));
    EXPECT_EQ(t.sound.played[1], HostPaths::toHost(QStringLiteral("C:\\windows\\media\\tada.wav")));
}

} // namespace
