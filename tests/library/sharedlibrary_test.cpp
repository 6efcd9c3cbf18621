/*
 * Runs whole saves of a library that several editors share, on temporary drives. A Workstation
 * plays one editor: it loads the file, which becomes the base of its next merge, edits its memory
 * and saves. A save takes the lock, reads the file anew, merges it with the memory against the
 * base, asks about conflicts and writes; the tests step in by changing the file, the lock or the
 * answers. They check file and memory after success and failure alike, since a failed save must
 * leave the editor able to try again. Two tests near the end take the lock by itself.
 */
#include "library/sharedlibrary.h"

#include "fakes.h"
#include "filesizelimit.h"
#include "librarybytes.h"
#include "platform/hostpaths.h"
#include "tempdrives.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kLibrary = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
const QString kLock = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\.~lock.BENDARIO.DAT#");
// The lock is a folder, and the file in it names the holder.
const QString kLockOwner = kLock + QStringLiteral("\\owner");

// Each bend type starts with the letters AB, so an edit or a merged change is told by any other
// value.
BendTypeLibrary library(const QStringList& codes)
{
    BendTypeLibrary lib(static_cast<int>(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        lib[i + 1].setTypeName(codes[i]);
        lib[i + 1].setDimLetters(QStringLiteral("AB"));
    }
    return lib;
}

// find() gives 0 for a code that is absent, and the text returned then is one the tests can
// compare with.
QString letters(const BendTypeLibrary& lib, const QString& code)
{
    const int i = lib.find(code);
    return i ? TrimAll(lib[i].dimLetters()) : QStringLiteral("(none)");
}

// Writes the owner line as a lock holder would: fields parted by commas, with a semicolon at the
// end. The machine brings its own comma, so that leaving it out leaves the field out as well and
// not an empty one. The last arg() call fills both places at once, so a % in the start text would
// not be taken for a place.
QByteArray lockLine(const QString& host, qint64 pid, const QString& start, const QString& machine = QString())
{
    return QStringLiteral("someone,%1,%2,%3,0123456789abcdef0123456789abcdef,0000000000,2026-01-01T00:00:00Z%4;\n")
        .arg(host)
        .arg(pid)
        .arg(start, machine.isEmpty() ? QString() : u',' + machine)
        .toUtf8();
}

// One editor's library in memory with what it last read or wrote.
struct Workstation {
    // Edits go here and the save merges into it, so after a save it may hold bend types that this
    // editor did not load.
    BendTypeLibrary memory;
    SharedLibraryFile file;
    // Both lists grow over the life of the workstation: an unchanged size after a second save
    // proves that nothing was asked again.
    std::vector<MergeConflict> asked;
    QStringList questions;
    MergeChoice answer = MergeChoice::Theirs;

    // The base is set from the library just read, before any edit. Set later, it would hide the
    // edits from the merge, which finds them by comparing the memory with the base.
    void load(const TempDrives& drives)
    {
        QFile f(drives.host(kLibrary));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(ReadBendTypeLibrary(f, memory));
        file.setBase(memory);
    }
    SharedSaveResult save(const ProgramSettings& settings)
    {
        return file.save(memory, settings, [this](const MergeConflict& c, const QString& host) {
            asked.push_back(c);
            questions << MergeConflictText(c, host);
            return answer;
        });
    }
    // The code must be in the library: find() gives 0 for a missing one, and records count from 1.
    void edit(const QString& code, const QString& value) { memory[memory.find(code)].setDimLetters(value); }
};

class SharedLibrary : public testing::Test {
protected:
    SharedLibrary()
    {
        test.settings().DataDrive = QStringLiteral("C:");
        drives.makeFolder(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"));
        drives.writeFile(
            kLibrary, bytesOf(library({QStringLiteral("H51"), QStringLiteral("Z7"), QStringLiteral("S60")})));
        // The wait outlasts the stale time, so a save can take over a dead lock within it, and the
        // refresh comes well before 300 ms, so a living lock is not taken for a dead one.
        quick.staleMillis = 300;
        quick.waitMillis = 1500;
        quick.refreshMillis = 50;
        a.file.setTiming(quick);
        b.file.setTiming(quick);
    }
    // Reads the file anew at each call, apart from either workstation's memory.
    BendTypeLibrary onDisk() const
    {
        QFile f(drives.host(kLibrary));
        BendTypeLibrary lib;
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ReadBendTypeLibrary(f, lib));
        return lib;
    }

    TempDrives drives;
    TestProgram test;
    SaveLockTiming quick;
    Workstation a;
    Workstation b;
};

TEST_F(SharedLibrary, TwoEditorsKeepEachOthersEdits)
{
    a.load(drives);
    b.load(drives);
    // Different bend types, so the merge can settle both alone. A finds the file as it loaded it
    // and its memory stays; B finds H51 changed and takes it in, hence the two values of
    // memoryChanged.
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    b.edit(QStringLiteral("Z7"), QStringLiteral("QRS"));

    const SharedSaveResult first = a.save(test.settings());
    ASSERT_TRUE(first.saved) << first.error.toStdString();
    EXPECT_FALSE(first.memoryChanged);
    const SharedSaveResult second = b.save(test.settings());
    ASSERT_TRUE(second.saved) << second.error.toStdString();
    EXPECT_TRUE(second.memoryChanged);
    EXPECT_EQ(letters(onDisk(), QStringLiteral("H51")), QStringLiteral("XYZ"));
    EXPECT_EQ(letters(onDisk(), QStringLiteral("Z7")), QStringLiteral("QRS"));
    EXPECT_EQ(letters(b.memory, QStringLiteral("H51")), QStringLiteral("XYZ"));

    // A's next save takes B's edit into A's memory; nobody was asked anything.
    ASSERT_TRUE(a.save(test.settings()).saved);
    EXPECT_EQ(letters(a.memory, QStringLiteral("Z7")), QStringLiteral("QRS"));
    EXPECT_TRUE(a.asked.empty());
    EXPECT_TRUE(b.asked.empty());
    EXPECT_FALSE(drives.exists(kLock));
}

TEST_F(SharedLibrary, TheSameBendTypeOnBothIsAskedAndTheAnswerKept)
{
    for (const MergeChoice answer : {MergeChoice::Mine, MergeChoice::Theirs}) {
        // The file starts afresh for each answer, since the pass before left its kept version in
        // it.
        drives.writeFile(kLibrary, bytesOf(library({QStringLiteral("H51"), QStringLiteral("Z7")})));
        Workstation first;
        Workstation second;
        first.file.setTiming(quick);
        second.file.setTiming(quick);
        first.load(drives);
        second.load(drives);
        first.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
        second.edit(QStringLiteral("H51"), QStringLiteral("QRS"));
        second.answer = answer;
        ASSERT_TRUE(first.save(test.settings()).saved);
        const SharedSaveResult r = second.save(test.settings());
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        ASSERT_EQ(second.questions.size(), 1);
        EXPECT_EQ(second.questions[0],
            QStringLiteral("H51 was changed on ") + SaveLock::hostName()
                + QStringLiteral(" and in this editor.\r\n\r\nKeep this editor's version?"));
        const QString kept = answer == MergeChoice::Mine ? QStringLiteral("QRS") : QStringLiteral("XYZ");
        EXPECT_EQ(letters(onDisk(), QStringLiteral("H51")), kept);
        EXPECT_EQ(letters(second.memory, QStringLiteral("H51")), kept);
        // Settled: the next save asks nothing.
        ASSERT_TRUE(second.save(test.settings()).saved);
        // The saved result has become the base, so the two versions of H51 no longer stand against
        // each other.
        EXPECT_EQ(second.questions.size(), 1);
    }
}

TEST_F(SharedLibrary, ADeletionOnOneSideAndAChangeOnTheOtherIsAsked)
{
    a.load(drives);
    b.load(drives);
    // A deletes Z7 and saves first. B then holds a changed Z7 that the file lacks, and its answer
    // Theirs accepts the deletion: Z7 leaves B's memory too and is reported in `removed`.
    a.memory.remove(a.memory.find(QStringLiteral("Z7")));
    b.edit(QStringLiteral("Z7"), QStringLiteral("QRS"));
    ASSERT_TRUE(a.save(test.settings()).saved);
    b.answer = MergeChoice::Theirs;
    const SharedSaveResult r = b.save(test.settings());
    ASSERT_TRUE(r.saved);
    ASSERT_EQ(b.questions.size(), 1);
    EXPECT_TRUE(b.questions[0].startsWith(QStringLiteral("Z7 was deleted on "))) << b.questions[0].toStdString();
    EXPECT_EQ(onDisk().find(QStringLiteral("Z7")), 0);
    EXPECT_EQ(r.removed, QStringList{QStringLiteral("Z7")});
}

// A write that fails after the merge: what was merged stays in memory and the file as read becomes the
// base, so that the next save neither asks again nor takes the other's edit for one of this editor's.
TEST_F(SharedLibrary, AWriteThatFailsAfterTheMergeKeepsTheMergeAndItsAnswers)
{
    a.load(drives);
    b.load(drives);
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    // H51 reaches B without a question, while Z7 is changed on both sides and B is asked once.
    a.edit(QStringLiteral("Z7"), QStringLiteral("AAA"));
    ASSERT_TRUE(a.save(test.settings()).saved);
    b.edit(QStringLiteral("Z7"), QStringLiteral("QRS"));
    b.answer = MergeChoice::Mine;
    // The lock is lost between the merge and the write, as when another workstation takes it over.
    bool spoil = true;
    // Called once the merge is done and before the write. It takes `spoil` by reference, so
    // clearing the flag later lets the second save through with the callback still set.
    b.file.setMerged([&] {
        // A new file in its place, as a takeover makes: the holder's refreshes go to its own, now gone.
        if (spoil) {
            QFile::remove(drives.host(kLockOwner));
            drives.writeFile(kLockOwner, lockLine(QStringLiteral("DETAIL-7"), 1, QString()));
        }
    });
    const QByteArray before = drives.readFile(kLibrary);
    const SharedSaveResult failed = b.save(test.settings());
    EXPECT_FALSE(failed.saved);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("taken over"))) << failed.error.toStdString();
    // The change of memory is told even though the save failed, as H51 from the file is now in it.
    EXPECT_TRUE(failed.memoryChanged);
    EXPECT_EQ(drives.readFile(kLibrary), before);
    EXPECT_EQ(letters(b.memory, QStringLiteral("H51")), QStringLiteral("XYZ"));
    EXPECT_EQ(letters(b.memory, QStringLiteral("Z7")), QStringLiteral("QRS"));
    ASSERT_EQ(b.questions.size(), 1);

    spoil = false;
    // The foreign lock goes too, or the save would have to wait until it counted as old.
    QDir(drives.host(kLock)).removeRecursively();
    const SharedSaveResult saved = b.save(test.settings());
    ASSERT_TRUE(saved.saved) << saved.error.toStdString();
    EXPECT_EQ(b.questions.size(), 1) << "the answer given is not asked again";
    EXPECT_EQ(letters(onDisk(), QStringLiteral("H51")), QStringLiteral("XYZ"));
    EXPECT_EQ(letters(onDisk(), QStringLiteral("Z7")), QStringLiteral("QRS"));
}

// The save starts writing this editor's library before it knows what the file holds; whichever way the
// merge and the write go, that early copy never outlives the save.
TEST_F(SharedLibrary, NoTemporaryFileIsLeftBesideTheLibraryWhicheverWayTheSaveGoes)
{
    const QStringList codes = {QStringLiteral("H51"), QStringLiteral("Z7"), QStringLiteral("S60")};
    struct Case {
        const char* name;
        // The file as another workstation leaves it, from the one both read; may spoil the save.
        std::function<void(TempDrives&, Workstation&)> meanwhile;
        bool saved;
        // The bend types on disk afterwards, with their letters; empty: the file as it was before the save.
        std::vector<const char*> expected;
    };
    // Starts from the library both editors read, so exactly one record differs from the base.
    const auto changeThere = [&](TempDrives& d, const char* code, const char* value) {
        BendTypeLibrary theirs = library(codes);
        theirs[theirs.find(QString::fromLatin1(code))].setDimLetters(QString::fromLatin1(value));
        savedElsewhere(d, kLibrary, theirs);
    };
    // Holds the size limit while the disk is to look full. 831 bytes is one record, and the
    // library needs 3 * 831 = 2493, so the write must fail. It is reset straight after the save,
    // before the next case writes its files.
    std::optional<FileSizeLimit> full;
    const std::vector<Case> cases = {
        {"nothing changed there", [](TempDrives&, Workstation&) {}, true, {"H51=MINE", "Z7=AB", "S60=AB"}},
        {"another record changed there", [&](TempDrives& d, Workstation&) { changeThere(d, "S60", "THEIRS"); }, true,
            {"H51=MINE", "Z7=AB", "S60=THEIRS"}},
        {"a bend type deleted there",
            [](TempDrives& d, Workstation&) {
                // Goes through savedElsewhere and not a bare write: a bend type that vanishes with
                // no save on record is refused as lost.
                savedElsewhere(d, kLibrary, library({QStringLiteral("H51"), QStringLiteral("S60")}));
            },
            true, {"H51=MINE", "Z7=(none)", "S60=AB"}},
        {"a bend type replaced by another there",
            [](TempDrives& d, Workstation&) {
                savedElsewhere(
                    d, kLibrary, library({QStringLiteral("H51"), QStringLiteral("Q8"), QStringLiteral("S60")}));
            },
            true, {"H51=MINE", "Z7=(none)", "Q8=AB", "S60=AB"}},
        {"the same bend type changed there",
            [&](TempDrives& d, Workstation& w) {
                changeThere(d, "H51", "THEIRS");
                w.answer = MergeChoice::Theirs;
            },
            true, {"H51=THEIRS", "Z7=AB", "S60=AB"}},
        {"the disk full", [&](TempDrives&, Workstation&) { full.emplace(831); }, false, {}},
        {"the lock taken over",
            [](TempDrives& d, Workstation& w) {
                w.file.setMerged([&d] {
                    QFile::remove(d.host(kLockOwner));
                    d.writeFile(kLockOwner, lockLine(QStringLiteral("DETAIL-7"), 1, QString()));
                });
            },
            false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drives.writeFile(kLibrary, bytesOf(library(codes)));
        QDir(drives.host(kLock)).removeRecursively();
        Workstation w;
        w.file.setTiming(quick);
        w.load(drives);
        w.edit(QStringLiteral("H51"), QStringLiteral("MINE"));
        c.meanwhile(drives, w);
        // Taken after the other side's change, so a failed save is measured against the file it
        // found and not the one first written.
        const QByteArray before = drives.readFile(kLibrary);
        const SharedSaveResult r = w.save(test.settings());
        full.reset();
        EXPECT_EQ(r.saved, c.saved) << r.error.toStdString();
        if (c.saved) {
            // After a save, file and memory agree byte for byte, including what came in from the
            // file.
            EXPECT_EQ(drives.readFile(kLibrary), bytesOf(w.memory));
            for (const char* e : c.expected) {
                // "Z7=(none)" splits into the code and the text that letters() gives for an absent
                // one, so the same line checks deletions.
                const QString expected = QString::fromLatin1(e);
                EXPECT_EQ(letters(onDisk(), expected.section(u'=', 0, 0)), expected.section(u'=', 1)) << e;
            }
        } else {
            EXPECT_EQ(drives.readFile(kLibrary), before);
            EXPECT_EQ(letters(w.memory, QStringLiteral("H51")), QStringLiteral("MINE"));
            EXPECT_TRUE(r.error.contains(kLibrary)) << r.error.toStdString();
        }
        // The pattern asks for something after BENDARIO.DAT and its dot, so the library itself is
        // not counted.
        const QStringList left = QDir(drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING")))
                                     .entryList({QStringLiteral("BENDARIO.DAT.*")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

TEST_F(SharedLibrary, WithSavingDisabledNothingIsLockedReadOrWritten)
{
    test.settings().LibrarySaveDisabled = true;
    const QByteArray before = drives.readFile(kLibrary);
    a.load(drives);
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    // Bytes of less than one record, put there after the load. A save that wrote would replace
    // them, and one that read them could not merge with them; yet the save must report success.
    drives.writeFile(kLibrary, QByteArray(100, 'x'));
    EXPECT_TRUE(a.save(test.settings()).saved);
    EXPECT_EQ(drives.readFile(kLibrary), QByteArray(100, 'x'));
    EXPECT_FALSE(drives.exists(kLock));
    EXPECT_TRUE(a.asked.empty());
    EXPECT_NE(before, QByteArray());
}

// A file gone or cut short is never read as deletions: the save fails, names the file and keeps the edits.
TEST_F(SharedLibrary, AFileGoneOrCutShortIsNotTakenForDeletions)
{
    struct Case {
        const char* name;
        std::function<void(TempDrives&)> spoil;
    };
    // The last case keeps one whole record and 400 bytes of the second.
    const std::vector<Case> cases = {
        {"gone", [](TempDrives& d) { QFile::remove(d.host(kLibrary)); }},
        {"empty", [](TempDrives& d) { d.writeFile(kLibrary, QByteArray()); }},
        {"cut inside a record", [](TempDrives& d) { d.writeFile(kLibrary, d.readFile(kLibrary).left(831 + 400)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = bytesOf(library({QStringLiteral("H51"), QStringLiteral("Z7"), QStringLiteral("S60")}));
        drives.writeFile(kLibrary, whole);
        Workstation w;
        w.file.setTiming(quick);
        w.load(drives);
        w.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
        const BendTypeLibrary edited = w.memory;
        c.spoil(drives);
        // A missing file has no bytes to compare, so a marker is used for it both before and after
        // the save.
        const QByteArray spoiled = drives.exists(kLibrary) ? drives.readFile(kLibrary) : QByteArray("gone");
        const SharedSaveResult r = w.save(test.settings());
        EXPECT_FALSE(r.saved);
        EXPECT_TRUE(r.error.contains(kLibrary)) << r.error.toStdString();
        EXPECT_EQ(w.memory, edited);
        EXPECT_EQ(drives.exists(kLibrary) ? drives.readFile(kLibrary) : QByteArray("gone"), spoiled);
        EXPECT_FALSE(drives.exists(kLock));
        // Once the file is back, the same editor saves its edit into it.
        drives.writeFile(kLibrary, whole);
        // Works only if the failed save left the base alone: H51 in memory must still differ from
        // it, and H51 in the file must agree with it.
        ASSERT_TRUE(w.save(test.settings()).saved);
        EXPECT_EQ(letters(onDisk(), QStringLiteral("H51")), QStringLiteral("XYZ"));
    }
}

// Another editor's save deleted a bend type: its note vouches for the file it wrote.
TEST_F(SharedLibrary, AShorterWholeFileSavedByAnotherEditorIsTheirDeletions)
{
    a.load(drives);
    b.load(drives);
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    // B saves the file with two records. A, still with three in its base, must read the missing Z7
    // as a deletion, while its own edit of H51 goes in.
    b.memory.remove(b.memory.find(QStringLiteral("Z7")));
    ASSERT_TRUE(b.save(test.settings()).saved);
    const SharedSaveResult r = a.save(test.settings());
    ASSERT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_EQ(onDisk().count(), 2);
    EXPECT_EQ(letters(onDisk(), QStringLiteral("H51")), QStringLiteral("XYZ"));
    EXPECT_EQ(r.removed, QStringList{QStringLiteral("Z7")});
    EXPECT_TRUE(r.lostInFile.isEmpty());
}

// Bend types gone from the file with no save on record that wrote it so: the file was cut (at a record
// boundary, so its length looks whole) or written by a program that keeps no note. The save fails, the
// editor keeps them, and once the user agrees the next save writes them back.
TEST_F(SharedLibrary, BendTypesLostWithoutASaveOnRecordAreNotDeletions)
{
    QStringList codes;
    for (int i = 1; i <= 20; ++i)
        codes << QStringLiteral("K%1").arg(i);
    const QByteArray whole = bytesOf(library(codes));
    struct Case {
        const char* name;
        std::function<void(TempDrives&)> spoil;
        int lost;
    };
    // Records are 831 bytes, so the cuts fall between them. Taking out bytes 4 * 831 to 5 * 831
    // loses K5 from the middle; keeping 18 records loses K19 and K20. In the last case there is a
    // note, but for the file of 20 records, so it does not vouch for the shorter one.
    const std::vector<Case> cases = {
        {"cut to its first 10 records", [&](TempDrives& d) { d.writeFile(kLibrary, whole.left(10 * 831)); }, 10},
        {"a record taken out of the middle",
            [&](TempDrives& d) { d.writeFile(kLibrary, whole.left(4 * 831) + whole.mid(5 * 831)); }, 1},
        {"cut after another editor's save",
            [&](TempDrives& d) {
                Workstation other;
                other.load(d);
                other.edit(QStringLiteral("K2"), QStringLiteral("OTH"));
                ASSERT_TRUE(other.save(test.settings()).saved);
                d.writeFile(kLibrary, d.readFile(kLibrary).left(18 * 831));
            },
            2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drives.writeFile(kLibrary, whole);
        // A note left by the case before must not speak for this one's file.
        QFile::remove(drives.host(SharedLibraryFile::lastSaverPath(kLibrary)));
        Workstation w;
        w.file.setTiming(quick);
        w.load(drives);
        w.edit(QStringLiteral("K1"), QStringLiteral("XYZ"));
        const BendTypeLibrary edited = w.memory;
        c.spoil(drives);
        const QByteArray spoiled = drives.readFile(kLibrary);
        const SharedSaveResult r = w.save(test.settings());
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.lostInFile.size(), c.lost);
        // The text stops before any plural ending, so it fits 1 as well as 10.
        EXPECT_TRUE(r.error.contains(QStringLiteral("lost %1 bend type").arg(c.lost))) << r.error.toStdString();
        EXPECT_FALSE(r.memoryChanged);
        EXPECT_EQ(w.memory, edited);
        EXPECT_EQ(drives.readFile(kLibrary), spoiled);
        // Without an answer the next save refuses again; with it, they go back.
        EXPECT_FALSE(w.save(test.settings()).saved);
        // Consent is given after a refusal, for the loss then reported; the edit of K1 goes in
        // with the records written back.
        w.file.agreeToWriteBack();
        const SharedSaveResult again = w.save(test.settings());
        ASSERT_TRUE(again.saved) << again.error.toStdString();
        const BendTypeLibrary now = onDisk();
        EXPECT_EQ(now.count(), 20);
        EXPECT_EQ(letters(now, QStringLiteral("K1")), QStringLiteral("XYZ"));
        for (const QString& code : codes)
            EXPECT_NE(now.find(code), 0) << code.toStdString();
    }
}

TEST_F(SharedLibrary, BytesAfterTheLastRecordThatWereReadAreDroppedAtTheSave)
{
    // Here the tail is present at the load, so it is no sign of damage since then. Contrast the
    // file cut inside a record above, which was whole when read. The save writes the three whole
    // records, 3 * 831 = 2493 bytes.
    drives.writeFile(kLibrary, drives.readFile(kLibrary) + QByteArray(100, 'x'));
    a.load(drives);
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    ASSERT_TRUE(a.save(test.settings()).saved);
    EXPECT_EQ(drives.readFile(kLibrary).size(), 3 * 831);
}

TEST_F(SharedLibrary, AFileThisEditorNeverReadIsMergedWith)
{
    a.memory = library({QStringLiteral("Q9")});
    // With an empty base, H51, Z7 and S60 cannot be this editor's deletions, although its memory
    // lacks them: they count as added in the file, and Q9 as added here, which makes 4.
    a.file.setEmptyBase();
    const SharedSaveResult r = a.save(test.settings());
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(onDisk().count(), 4);
    EXPECT_NE(onDisk().find(QStringLiteral("Z7")), 0);
    EXPECT_NE(onDisk().find(QStringLiteral("Q9")), 0);

    // No file at all and nothing read: the library is written as it stands.
    QFile::remove(drives.host(kLibrary));
    b.memory = library({QStringLiteral("Q9")});
    b.file.setEmptyBase();
    ASSERT_TRUE(b.save(test.settings()).saved);
    EXPECT_EQ(drives.readFile(kLibrary), bytesOf(b.memory));
}

TEST_F(SharedLibrary, TheMergesReadMakesNoBackup)
{
    a.load(drives);
    // Old enough that a first load of the day would find a backup due; the read within the save
    // must not make one.
    drives.setModified(kLibrary, QDateTime::currentDateTime().addDays(-2));
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    ASSERT_TRUE(a.save(test.settings()).saved);
    EXPECT_FALSE(drives.exists(QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.BAK")));
}

TEST_F(SharedLibrary, ALockHeldElsewhereGivesUpNamingTheWorkstationAndKeepsTheEdits)
{
    a.load(drives);
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    const BendTypeLibrary edited = a.memory;
    // The stale time lies far beyond the wait, so the save gives up after about 400 ms with the
    // lock still counted as alive and left in place.
    SaveLockTiming patient = quick;
    patient.staleMillis = 60'000;
    patient.waitMillis = 400;
    a.file.setTiming(patient);
    drives.makeFolder(kLock);
    drives.writeFile(kLockOwner, lockLine(QStringLiteral("DETAIL-7"), 1, QString()));
    const SharedSaveResult r = a.save(test.settings());
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.error.contains(QStringLiteral("DETAIL-7"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(kLibrary)) << r.error.toStdString();
    EXPECT_EQ(a.memory, edited);
    EXPECT_TRUE(drives.exists(kLock));

    QDir(drives.host(kLock)).removeRecursively();
    ASSERT_TRUE(a.save(test.settings()).saved);
    EXPECT_EQ(letters(onDisk(), QStringLiteral("H51")), QStringLiteral("XYZ"));
}

TEST_F(SharedLibrary, AbandonedLocksAreTakenOver)
{
    struct Case {
        const char* name;
        QByteArray lock;
        int staleMillis;
        qint64 atMostMillis;
    };
    const std::vector<Case> cases = {
        // Another host: no process to ask, so only its age tells.
        {"unchanged on another host", lockLine(QStringLiteral("DETAIL-7"), 1, QString()), 300, 5000},
        // This very machine, and its process has ended: at once, long before the lock would count as old.
        {"process gone on this machine",
            lockLine(SaveLock::hostName(), 999'999, QString(), SaveLock::machineIdentity()), 60'000, 5000},
        {"unreadable", QByteArray("garbage"), 300, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workstation w;
        SaveLockTiming t = quick;
        // The second case has 60 seconds here and must still finish within 5, which shows that the
        // takeover came from the ended process and not from age.
        t.staleMillis = c.staleMillis;
        t.waitMillis = 10'000;
        w.file.setTiming(t);
        w.load(drives);
        // The letters differ from case to case, so each save has a change to write.
        w.edit(QStringLiteral("H51"), QString::fromLatin1(c.name).left(12));
        drives.makeFolder(kLock);
        drives.writeFile(kLockOwner, c.lock);
        QElapsedTimer timer;
        timer.start();
        const SharedSaveResult r = w.save(test.settings());
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        EXPECT_LT(timer.elapsed(), c.atMostMillis);
        EXPECT_EQ(r.takeovers, 1);
        EXPECT_FALSE(drives.exists(kLock));
    }
}

// A host name says little: another machine, or another process id space, may carry this one's. Such a lock
// is judged by its age only, and one kept fresh is never taken.
TEST_F(SharedLibrary, ALiveLockOfTheSameHostNameElsewhereIsNotTakenOver)
{
    a.load(drives);
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    SaveLockTiming t = quick;
    t.staleMillis = 60'000;
    t.waitMillis = 800;
    a.file.setTiming(t);
    drives.makeFolder(kLock);
    // Host name and process number are those of the ended process in the test above; the machine
    // identity alone differs, which rules out a check for the process.
    drives.writeFile(kLockOwner,
        lockLine(SaveLock::hostName(), 999'999, QString(), QStringLiteral("0123abcd/another-boot/4026531836")));
    const SharedSaveResult r = a.save(test.settings());
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.takeovers, 0);
    EXPECT_TRUE(r.error.contains(QStringLiteral("still holds its save lock"))) << r.error.toStdString();
    EXPECT_TRUE(drives.exists(kLockOwner));
}

// Anything at the lock's name that is no save lock is moved aside once it has stayed unchanged for the stale
// time, never deleted and never followed through a link; the save then goes ahead and says what it found.
TEST_F(SharedLibrary, WhateverSquatsTheLocksNameIsMovedAsideAfterTheStaleTime)
{
    const QString outside = drives.root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    {
        // A readable owner line behind the link: were the link followed, it would pass for a lock
        // held by DETAIL-7. It must still be there at the end of each case.
        QFile o(outside + QStringLiteral("/owner"));
        ASSERT_TRUE(o.open(QIODevice::WriteOnly));
        o.write(lockLine(QStringLiteral("DETAIL-7"), 1, QString()));
    }
    struct Case {
        const char* name;
        std::function<void()> squat;
        QString found;
    };
    const std::vector<Case> cases = {
        {"an empty file", [&] { drives.writeFile(kLock, QByteArray()); }, QStringLiteral("a file of 0 bytes")},
        {"a file of garbage", [&] { drives.writeFile(kLock, QByteArray("not a lock at all")); },
            QStringLiteral("a file of 17 bytes")},
        {"a large file",
            [&] {
                QFile f(drives.host(kLock));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                // 20 << 20 is 20971520, the size named in the notice; resizing avoids writing the
                // bytes out.
                f.resize(20 << 20);
            },
            QStringLiteral("a file of 20971520 bytes")},
        {"a lock whose owner is a folder", [&] { drives.makeFolder(kLockOwner); },
            QStringLiteral("a save lock whose owner is a folder")},
        {"a link to a folder outside", [&] { ASSERT_TRUE(QFile::link(outside, drives.host(kLock))); },
            QStringLiteral("a link to ") + outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"));
        for (const QString& old :
            QDir(folder).entryList({QStringLiteral(".~lock.*")}, QDir::AllEntries | QDir::Hidden)) {
            QFileInfo info(folder + u'/' + old);
            // Links are tested first and removed as links. Clearing one as a folder could empty
            // the folder it points to.
            if (info.isSymLink() || info.isFile())
                QFile::remove(info.filePath());
            else
                QDir(info.filePath()).removeRecursively();
        }
        c.squat();
        Workstation w;
        w.file.setTiming(quick);
        w.load(drives);
        w.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
        const SharedSaveResult r = w.save(test.settings());
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        EXPECT_EQ(r.takeovers, 1);
        EXPECT_EQ(letters(onDisk(), QStringLiteral("H51")), QStringLiteral("XYZ"));
        // exists() follows a link and is false for one with no target, so the link itself is asked
        // about too.
        EXPECT_FALSE(QFileInfo(drives.host(kLock)).exists() || QFileInfo(drives.host(kLock)).isSymLink());
        ASSERT_EQ(r.lockNotices.size(), 1);
        EXPECT_TRUE(r.lockNotices[0].startsWith(c.found + QStringLiteral(" lay at the save lock's name ") + kLock
            + QStringLiteral(" and was moved aside to ") + kLock + QStringLiteral(".aside-")))
            << r.lockNotices[0].toStdString();
        const QStringList aside = QDir(folder).entryList(
            {QStringLiteral(".~lock.BENDARIO.DAT#.aside-*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
        // One for this case, as the names moved aside earlier were cleared at the top of the loop.
        EXPECT_EQ(aside.size(), 1);
        EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/owner")));
    }
}

TEST(SaveLock, OneHolderAtATimeAndOnlyItsOwnLockIsDropped)
{
    TempDrives drives;
    drives.makeFolder(QStringLiteral("C:\\LIB"));
    const QString path = QStringLiteral("C:\\LIB\\BENDARIO.DAT");
    EXPECT_EQ(SaveLock::lockPathFor(path), QStringLiteral("C:\\LIB\\.~lock.BENDARIO.DAT#"));
    SaveLockTiming t;
    // The second lock waits 300 ms, well short of the 2000 ms at which the first would count as
    // abandoned, so it fails with the holder's name.
    t.refreshMillis = 30;
    t.staleMillis = 2000;
    t.waitMillis = 300;
    SaveLock first(path, t);
    SaveLock second(path, t);
    ASSERT_TRUE(first.acquire());
    QString error;
    QString holder;
    EXPECT_FALSE(second.acquire(&error, &holder));
    EXPECT_EQ(holder, SaveLock::hostName());

    // The holder refreshes its lock while it holds it, so a waiter never sees it unchanged for long.
    const QString owner = SaveLock::ownerPathFor(path);
    const QByteArray before = drives.readFile(owner);
    SaveLockOwner holder1;
    ASSERT_TRUE(SaveLock::parse(before, holder1));
    EXPECT_EQ(holder1.pid, QCoreApplication::applicationPid());
    QElapsedTimer timer;
    timer.start();
    // Bounded by 2 seconds, so a holder that does not refresh fails the expectation below instead
    // of hanging the test.
    while (drives.readFile(owner) == before && timer.elapsed() < 2000)
        QCoreApplication::processEvents();
    EXPECT_NE(drives.readFile(owner), before);
    EXPECT_TRUE(first.stillMine());

    first.release();
    ASSERT_TRUE(second.acquire());
    // A lock that is no longer this one's (taken over while it was cut off) is left to its new owner.
    first.acquire(); // fails: held by second
    // Removing first makes a new file, so the holder's own one is no longer under the name. The
    // release must then see that the lock has another owner and leave the folder.
    QFile::remove(drives.host(owner));
    drives.writeFile(owner, lockLine(QStringLiteral("ELSEWHERE"), 1, QString()));
    EXPECT_FALSE(second.stillMine());
    second.release();
    EXPECT_TRUE(drives.exists(SaveLock::lockPathFor(path)));
}

TEST(SaveLock, AMissingFolderFailsSoon)
{
    TempDrives drives;
    SaveLock lock(QStringLiteral("C:\\NO\\SUCH\\BENDARIO.DAT"));
    QElapsedTimer timer;
    timer.start();
    QString error;
    EXPECT_FALSE(lock.acquire(&error));
    // A folder that is not there will not be freed by waiting, so the lock gives up early and
    // names the cause.
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_TRUE(error.contains(QStringLiteral("its folder does not exist"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("C:\\NO\\SUCH\\BENDARIO.DAT"))) << error.toStdString();
}

// The library's folder a link out of the drives: neither the library, its lock nor its note is written there.
TEST_F(SharedLibrary, AFolderLinkOutOfTheDrivesTakesNoSave)
{
    a.load(drives);
    a.edit(QStringLiteral("H51"), QStringLiteral("XYZ"));
    QTemporaryDir outside;
    const QString folder = drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"));
    // The library was loaded before its folder goes, so the editor has an edit to save. The link
    // leads to an empty folder, and anything found there afterwards came from the save; hidden
    // entries are listed because the lock's name starts with a dot.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(outside.path(), folder));
    const SharedSaveResult r = a.save(test.settings());
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.error.contains(QStringLiteral("a folder on its way is a link to "))) << r.error.toStdString();
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

} // namespace
