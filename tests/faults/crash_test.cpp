// Saves killed with SIGKILL before each file call in turn and at random moments: the file must always hold
// the whole old or the whole new content. The library is saved as the editor saves it, under its save lock
// and merged with the file; each kill is told with the step of the save it hit.
#include "faultrun.h"
#include "savecontent.h"
#include "setup/setupstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <random>

namespace {

const QString kLibrary = QStringLiteral("c/KORDEX/DATA/BENDING/BENDARIO.DAT");
const QString kSheet = QStringLiteral("c/KORDEX/SYSTEM/PARMS.TXT");
const QString kSheetBackup = QStringLiteral("c/KORDEX/SYSTEM/PARMS.BAK");
// Beside the library while a save holds its lock, and the note of who saved it last.
const QString kLock = QStringLiteral("c/KORDEX/DATA/BENDING/.~lock.BENDARIO.DAT#");
const QString kLastSaver = QStringLiteral("c/KORDEX/DATA/BENDING/.~saved.BENDARIO.DAT#");

struct CrashCase {
    const char* name;
    QString file; // relative to the drives folder
    QStringList childArgs; // after the mode and the drives folder: the new content
    QByteArray oldContent; // empty: the file does not exist before the save
    QByteArray newContent;
    QString backup; // a copy the save may make beside the file; whole or absent
    QString failCall; // a fault under every run, as faultshim.c names them
};

void PrintTo(const CrashCase& c, std::ostream* os)
{
    *os << c.name;
}

CrashCase libraryCase(const char* name, const QString& libraryCase, const QString& failCall = {})
{
    const SaveContent::LibrarySave c = SaveContent::LibraryCase(libraryCase);
    return {name, kLibrary, {QStringLiteral("library"), libraryCase},
        c.fileThere ? SaveContent::LibraryImage(c.file) : QByteArray(), SaveContent::LibraryImage(c.merged), {},
        failCall};
}

QByteArray sheetBytes(unsigned seed)
{
    return SetupSheetBytes(SaveContent::Sheet(seed));
}

std::vector<CrashCase> crashCases()
{
    return {
        libraryCase("LibraryOverAnOldOne", QStringLiteral("over-old")),
        libraryCase("FirstLibrary", QStringLiteral("first")),
        // Records changed on another workstation go over the early write in place.
        libraryCase("LibraryChangedElsewhere", QStringLiteral("changed-elsewhere")),
        // Every rename done but told failed: the library is written again whole and then read back.
        libraryCase("LibraryRenameAnswerLost", QStringLiteral("over-old"), QStringLiteral("renamelost")),
        {"SetupSheet", kSheet, {QStringLiteral("setup"), QStringLiteral("5")}, sheetBytes(4), sheetBytes(5),
            kSheetBackup, {}},
    };
}

class CrashSafety : public ::testing::TestWithParam<CrashCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drives.isValid());
        ASSERT_TRUE(QDir(drives.path()).mkpath(QStringLiteral("c/KORDEX/DATA/BENDING")));
        ASSERT_TRUE(QDir(drives.path()).mkpath(QStringLiteral("c/KORDEX/SYSTEM")));
    }

    QString path(const QString& relative) const { return drives.path() + u'/' + relative; }

    // The state before every trial: the old file, no backup; with `clearLock` no save lock either, so that
    // no trial waits for a lock that a killed one left without its owner's name.
    void restore(bool clearLock = true)
    {
        const CrashCase& c = GetParam();
        if (clearLock)
            QDir(path(kLock)).removeRecursively();
        QFile::remove(path(kLastSaver));
        QFile::remove(path(c.file));
        if (!c.backup.isEmpty())
            QFile::remove(path(c.backup));
        if (!c.oldContent.isEmpty()) {
            ASSERT_TRUE(WriteWhole(path(c.file), c.oldContent));
        }
    }

    SaveRun run(const FaultSettings& faults, std::optional<std::chrono::microseconds> killAfter = std::nullopt)
    {
        QStringList args = GetParam().childArgs;
        args.insert(1, drives.path());
        return RunSaveChild(args, faults, killAfter);
    }

    // Whole old, whole new or (for a first save) absent; a backup is absent or whole new.
    bool intact(QString* what, bool* isNew)
    {
        const CrashCase& c = GetParam();
        const QString file = path(c.file);
        const bool exists = QFileInfo::exists(file);
        const QByteArray now = exists ? ReadWhole(file) : QByteArray();
        *isNew = exists && now == c.newContent;
        bool ok = exists ? (now == c.oldContent || *isNew) : c.oldContent.isEmpty();
        if (!ok)
            *what = QStringLiteral("%1 holds %2 bytes, neither the old %3 nor the new %4")
                        .arg(c.file)
                        .arg(exists ? now.size() : -1)
                        .arg(c.oldContent.size())
                        .arg(c.newContent.size());
        if (ok && !c.backup.isEmpty() && QFileInfo::exists(path(c.backup))) {
            ok = ReadWhole(path(c.backup)) == c.newContent;
            if (!ok)
                *what = c.backup + QStringLiteral(" is not a whole copy of the new file");
        }
        return ok;
    }

    // Temporary files beside the file or its backup.
    QStringList leftovers() const
    {
        const QFileInfo target(path(GetParam().file));
        QStringList patterns{target.fileName() + QStringLiteral(".*")};
        if (!GetParam().backup.isEmpty())
            patterns << QFileInfo(path(GetParam().backup)).fileName() + QStringLiteral(".*");
        return QDir(target.absolutePath()).entryList(patterns, QDir::Files);
    }

    QTemporaryDir drives;
};

TEST_P(CrashSafety, KilledAtEveryFileCallAndAtRandomMomentsLeavesOldOrNewWhole)
{
    const CrashCase& c = GetParam();
    int trials = 0;
    int damaged = 0;
    int tookNew = 0;
    int leftBehind = 0;
    const auto check = [&](const QString& when) {
        ++trials;
        QString what;
        bool isNew = false;
        if (!intact(&what, &isNew)) {
            ++damaged;
            ADD_FAILURE() << when.toStdString() << ": " << what.toStdString();
        }
        tookNew += isNew ? 1 : 0;
    };

    FaultSettings faults;
    faults.watch = drives.path() + u'/';
    faults.countFile = drives.path() + QStringLiteral("/calls");
    faults.failCall = c.failCall;
    faults.errnoName = c.failCall.isEmpty() ? QString() : QStringLiteral("EIO");

    // Killed before call k, for k = 1, 2, ... until a save runs through; the calls hit, step by step.
    std::map<QString, std::map<QString, int>> hits;
    QStringList steps;
    int callsInASave = 0;
    for (int k = 1; k <= 400 && callsInASave == 0; ++k) {
        restore();
        faults.killAt = k;
        const SaveRun r = run(faults);
        ASSERT_TRUE(r.killed || r.exitCode == 0) << "k = " << k << ": " << r.errorText.toStdString();
        if (!r.killed)
            callsInASave = ReadWhole(faults.countFile).trimmed().toInt();
        QString when = QStringLiteral("killed before file call %1").arg(k);
        if (r.killed && !r.step.isEmpty()) {
            when += QStringLiteral(" (%1 of the save, before %2)").arg(r.step, r.killedBefore);
            if (!steps.contains(r.step))
                steps << r.step;
            ++hits[r.step][r.killedBefore];
        }
        check(when);
    }
    ASSERT_GT(callsInASave, 0) << "no save ran through";
    leftBehind = static_cast<int>(leftovers().size());

    // A save left alone, to time it.
    restore();
    faults.killAt = 0;
    const SaveRun timed = run(faults);
    ASSERT_EQ(timed.exitCode, 0) << timed.errorText.toStdString();
    ASSERT_EQ(ReadWhole(path(c.file)), c.newContent);

    // Killed at random moments from the start of the save to a little after its usual end.
    std::mt19937 random(20260615);
    std::uniform_int_distribution<qint64> moment(0, timed.saveMicros * 3 / 2 + 100);
    constexpr int kRandomTrials = 40;
    for (int i = 0; i < kRandomTrials; ++i) {
        restore();
        const std::chrono::microseconds after(moment(random));
        const SaveRun r = run(faults, after);
        ASSERT_TRUE(r.killed || r.exitCode == 0) << r.errorText.toStdString();
        check(QStringLiteral("killed %1 us into the save%2")
                  .arg(after.count())
                  .arg(r.step.isEmpty() ? QString() : QStringLiteral(" (%1 of the save)").arg(r.step)));
    }
    leftBehind += static_cast<int>(leftovers().size());
    if (!steps.isEmpty()) {
        QStringList told;
        for (const QString& step : steps) {
            QStringList calls;
            for (const auto& [call, count] : hits[step])
                calls << QStringLiteral("%1 x%2").arg(call).arg(count);
            told << step + QStringLiteral(": ") + calls.join(QStringLiteral(", "));
        }
        std::cout << "[ FIGURE   ] " << c.name << ": kills by step: " << told.join(QStringLiteral("; ")).toStdString()
                  << "\n";
    }

    std::cout << "[ FIGURE   ] " << c.name << ": " << trials << " trials (" << callsInASave << " file calls, "
              << kRandomTrials << " random moments), " << (trials - damaged) << " intact ("
              << (trials - damaged - tookNew) << " old, " << tookNew << " new), " << damaged << " damaged; "
              << leftBehind << " temporary files left behind\n";
    RecordProperty("trials", trials);
    RecordProperty("damaged", damaged);
    EXPECT_EQ(damaged, 0);

    // What a killed save left beside the file is cleared by a later save once it is old.
    for (const QString& name : leftovers())
        AgeFile(QFileInfo(path(c.file)).absolutePath() + u'/' + name, std::chrono::minutes(5));
    // A save lock that the last kill left is taken over and dropped.
    restore(false);
    const SaveRun clean = run(FaultSettings());
    ASSERT_EQ(clean.exitCode, 0) << clean.errorText.toStdString();
    EXPECT_EQ(leftovers(), QStringList()) << leftBehind << " temporary files were left by killed saves";
    EXPECT_EQ(ReadWhole(path(c.file)), c.newContent);
    EXPECT_FALSE(QFileInfo::exists(path(kLock))) << "the save lock is still there";
}

INSTANTIATE_TEST_SUITE_P(Saves, CrashSafety, ::testing::ValuesIn(crashCases()),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

} // namespace
