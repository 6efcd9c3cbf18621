// Several workstations saving one library at the same time, with another program reading it all the while,
// one cutting it short in place and one leaving files at the save lock's name: no edit is lost without a
// question, every question is about a real overlap, every cut is refused as damage (and written back once
// agreed), every squatter is moved aside, and the reader never sees a partial library.
#include "library/bendtypelibrary.h"
#include "smbshare.h"
#include "util/text.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

constexpr int kProcesses = 4;
constexpr int kRounds = 50;
const QString kLibraryRelative = QStringLiteral("KORDEX/DATA/BENDING/BENDARIO.DAT");

QStringList sharedCodes()
{
    return {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4"),
        QStringLiteral("S5"), QStringLiteral("S6")};
}

// Bend types at the end of the library that no workstation edits: the cutting workstation cuts them off.
QStringList paddingCodes()
{
    QStringList codes;
    for (int k = 0; k < 10; ++k)
        codes << QStringLiteral("P%1").arg(k);
    return codes;
}

QStringList ownCodes(int id)
{
    QStringList codes;
    for (int k = 0; k < 5; ++k)
        codes << QStringLiteral("%1%2").arg(QChar(u'A' + id)).arg(k);
    return codes;
}

QByteArray initialLibrary()
{
    QStringList codes = sharedCodes();
    for (int i = 0; i < kProcesses; ++i)
        codes += ownCodes(i);
    codes += paddingCodes();
    BendTypeLibrary lib(static_cast<int>(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        lib[i + 1].setTypeName(codes[i]);
        lib[i + 1].setDimLetters(QStringLiteral("ABC"));
    }
    return QByteArray(lib.data(), lib.byteSize());
}

QByteArray sha1(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

struct Station {
    QString drives; // the drives folder, drive D: the data drive
    QString host; // empty: this machine's own name
};

struct StressFigures {
    int saves = 0;
    int failed = 0;
    int edits = 0;
    int lost = 0;
    int overlaps = 0;
    int asked = 0;
    int partial = 0;
    qint64 reads = 0;
    qint64 missing = 0;
    int takeovers = 0;
    int cuts = 0;
    int squats = 0;
    int squatsLeft = 0; // still at the lock's name at the end: the saves were over before it came
    int damaged = 0;
    int cutLoads = 0; // rounds that loaded the file while it was cut short
    QStringList problems;
};

QProcess* startOn(const Station& s, const QStringList& args, std::vector<std::unique_ptr<QProcess>>& processes)
{
    auto p = std::make_unique<QProcess>();
    if (s.host.isEmpty())
        p->start(QStringLiteral(SHAREDCHILD_PATH), args);
    else
        p->start(QStringLiteral("unshare"), SmbShare::onHost(s.host, QStringLiteral(SHAREDCHILD_PATH), args));
    processes.push_back(std::move(p));
    return processes.back().get();
}

// Runs the workstations and the reader, then checks the journal of committed saves against what each
// workstation did and what the file and the reader show.
StressFigures runStress(const std::vector<Station>& stations, const Station& readerStation, const QString& library,
    const QString& localCopyFolder)
{
    StressFigures f;
    QTemporaryDir work;
    const QString journal = work.filePath(QStringLiteral("journal"));
    const QString stop = work.filePath(QStringLiteral("stop"));
    const QString readerOut = work.filePath(QStringLiteral("reads"));
    QFile(journal).open(QIODevice::WriteOnly);
    const QByteArray initial = initialLibrary();

    std::vector<std::unique_ptr<QProcess>> processes;
    QProcess* reader = startOn(readerStation,
        {QStringLiteral("read"), readerStation.drives + u'/' + QStringLiteral("d/") + kLibraryRelative, stop,
            readerOut},
        processes);
    // Two more workstations that keep no rules: one cuts bend types off the end of the file in place, one
    // leaves a file at the save lock's name through the reader's mount.
    const QString lockName = readerStation.drives + QStringLiteral("/d/KORDEX/DATA/BENDING/.~lock.BENDARIO.DAT#");
    const int kept = static_cast<int>(sharedCodes().size()) + kProcesses * 5;
    // The cuts are made where the file lies (on the server for the share): through a client mount a cut
    // may land on a file that a save has already replaced, and is then never seen.
    QProcess* cutter = startOn(Station{},
        {QStringLiteral("cut"), library, QString::number(kept), QStringLiteral("150"), QStringLiteral("4"), journal},
        processes);
    QProcess* squatter = startOn(
        readerStation, {QStringLiteral("squat"), lockName, QStringLiteral("700"), QStringLiteral("2")}, processes);
    std::vector<QProcess*> workers;
    for (int i = 0; i < static_cast<int>(stations.size()); ++i) {
        QStringList args{QStringLiteral("stress"), stations[i].drives, QString::number(i), QString::number(kRounds),
            QString::number(1000 + i), journal, sharedCodes().join(u','), ownCodes(i).join(u',')};
        if (!localCopyFolder.isEmpty())
            args << localCopyFolder;
        workers.push_back(startOn(stations[i], args, processes));
    }
    QHash<QString, QString> answers; // "id round" -> answers given
    QHash<QString, QString> tokens; // "id round" -> its token
    QSet<QString> askedRounds;
    QSet<QString> loadedCut; // "id round" of rounds whose load read a cut file
    for (int i = 0; i < static_cast<int>(workers.size()); ++i) {
        QProcess* w = workers[static_cast<std::size_t>(i)];
        if (!w->waitForFinished(240'000)) {
            w->kill();
            w->waitForFinished();
            f.problems << QStringLiteral("workstation %1 did not finish in time").arg(i);
        }
        const QStringList lines = QString::fromUtf8(w->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        const QString err = QString::fromUtf8(w->readAllStandardError());
        if (!err.trimmed().isEmpty())
            f.problems << QStringLiteral("workstation %1: %2").arg(i).arg(err.left(500));
        for (const QString& line : lines) {
            const QStringList p = line.split(u' ');
            ++f.saves;
            ++f.edits;
            if (p.size() < 18 || p[9] != u"1") {
                ++f.failed;
                f.problems << QStringLiteral("workstation %1: %2").arg(i).arg(line);
                continue;
            }
            const QString key = QStringLiteral("%1 %2").arg(i).arg(p[1]);
            tokens[key] = p[5];
            answers[key] = p[13];
            f.damaged += p.value(19).toInt();
            if (p.value(21).toInt() > 0) {
                ++f.cutLoads;
                loadedCut.insert(key);
            }
            if (p[11].toInt() > 0)
                askedRounds.insert(key);
            f.takeovers += p[15].toInt();
        }
    }
    f.asked = static_cast<int>(askedRounds.size());
    QSet<QByteArray> cutStates;
    for (QProcess* adversary : {cutter, squatter}) {
        if (!adversary->waitForFinished(60'000)) {
            adversary->kill();
            adversary->waitForFinished();
        }
        for (const QByteArray& line : adversary->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() == 2 && w[0] == "cut")
                cutStates.insert(w[1]);
            else if (w.size() == 2 && w[0] == "cuts")
                f.cuts = w[1].toInt();
            else if (w.size() == 2 && w[0] == "squats")
                f.squats = w[1].toInt();
        }
    }
    QFile(stop).open(QIODevice::WriteOnly);
    if (!reader->waitForFinished(30'000))
        reader->kill();

    // Replayed in the order of the commits (each line was appended while its save held the lock).
    QFile j(journal);
    j.open(QIODevice::ReadOnly);
    QHash<QString, QString> current;
    QSet<QByteArray> committed{sha1(initial)};
    committed += cutStates;
    f.squatsLeft = QFileInfo(QFileInfo(library).absolutePath() + QStringLiteral("/.~lock.BENDARIO.DAT#")).isFile();
    QSet<QString> overlapRounds;
    QSet<QString> committedRounds;
    QByteArray last = sha1(initial);
    for (const QByteArray& raw : j.readAll().split('\n')) {
        if (raw.isEmpty())
            continue;
        const QStringList p = QString::fromUtf8(raw).split(u' ');
        if (p.size() != 8) {
            f.problems << QStringLiteral("journal line: ") + QString::fromUtf8(raw);
            continue;
        }
        const QString key = p[0] + u' ' + p[1];
        const QString edited = p[2];
        const QString base = p[3];
        const QString theirs = p[4];
        const QString written = p[5];
        const QString mine = QStringLiteral("p%1r%2").arg(p[0], p[1]);
        const QString lastAnswer = answers.value(key).right(1);
        committedRounds.insert(key);
        committed.insert(p[6].toLatin1());
        last = p[6].toLatin1();
        if (theirs != base)
            overlapRounds.insert(key);
        if (written != mine && lastAnswer != u"T") {
            ++f.lost;
            f.problems << QStringLiteral("%1: its edit %2 of %3 was not written and not discarded by an answer")
                              .arg(key, mine, edited);
        }
        if (p[7] == u"=")
            continue;
        for (const QString& change : p[7].split(u';')) {
            const QString code = change.section(u':', 0, 0);
            if (paddingCodes().contains(code)) {
                // The cutting workstation's: a save writes them back after a cut, and drops them only when
                // its own load read the file cut short.
                if (change.section(u'>', 1) == u"-" && !loadedCut.contains(key))
                    f.problems << QStringLiteral("%1 dropped %2, which its load had read").arg(key, code);
                continue;
            }
            const QString before = change.section(u':', 1).section(u'>', 0, 0);
            const QString after = change.section(u'>', 1);
            if (before != current.value(code, QStringLiteral(".")))
                f.problems << QStringLiteral("%1 read %2 of %3 where the last commit wrote %4")
                                  .arg(key, before, code, current.value(code, QStringLiteral(".")));
            const bool seen = before == base || lastAnswer == u"M";
            if (!(code == edited && after == mine && seen) && before != u".") {
                ++f.lost;
                f.problems << QStringLiteral("%1 replaced %2 of %3 with %4 without having seen it or asked")
                                  .arg(key, before, code, after);
            }
            current[code] = after;
        }
    }
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it) {
        if (!committedRounds.contains(it.key())) {
            ++f.lost;
            f.problems << it.key() + QStringLiteral(" says it saved, but no commit of it is in the journal");
        }
    }
    f.overlaps = static_cast<int>(overlapRounds.size());
    if (overlapRounds != askedRounds)
        f.problems << QStringLiteral("rounds asked and rounds that overlapped differ");

    // The file holds the last commit, and its every bend type the token the replay ends with.
    QFile file(library);
    file.open(QIODevice::ReadOnly);
    const QByteArray final = file.readAll();
    if (sha1(final) != last)
        f.problems << QStringLiteral("the file is not the last committed library");
    BendTypeLibrary onDisk;
    QBuffer buffer;
    buffer.setData(final);
    buffer.open(QIODevice::ReadOnly);
    ReadBendTypeLibrary(buffer, onDisk);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        const int at = onDisk.find(it.key());
        const QString shown = at ? TrimAll(onDisk[at].legFormula(1)) : QStringLiteral("-");
        if ((shown.isEmpty() ? QStringLiteral(".") : shown) != it.value()) {
            ++f.lost;
            f.problems << QStringLiteral("%1 shows %2, the last commit wrote %3").arg(it.key(), shown, it.value());
        }
    }

    QFile reads(readerOut);
    reads.open(QIODevice::ReadOnly);
    const QList<QByteArray> seen = reads.readAll().split('\n');
    f.reads = seen.value(0).split(' ').value(0).toLongLong();
    f.missing = seen.value(0).split(' ').value(1).toLongLong();
    for (int i = 1; i < seen.size(); ++i) {
        if (!seen[i].isEmpty() && !committed.contains(seen[i]))
            ++f.partial;
    }
    return f;
}

void report(const char* where, const StressFigures& f)
{
    std::cout << "shared library stress on " << where << ": processes " << kProcesses << ", rounds " << kRounds
              << ", saves attempted " << f.saves << ", saves failed " << f.failed << ", edits " << f.edits
              << ", edits lost " << f.lost << ", true overlaps " << f.overlaps << ", conflicts asked " << f.asked
              << ", partial reads " << f.partial << ", reads finding no file " << f.missing << " (of " << f.reads
              << " reads), lock takeovers " << f.takeovers << ", cuts " << f.cuts << ", damaged-file refusals "
              << f.damaged << ", loads of a cut file " << f.cutLoads << ", squats " << f.squats << std::endl;
    for (const QString& p : f.problems.mid(0, 20))
        ADD_FAILURE() << p.toStdString();
    EXPECT_EQ(f.saves, kProcesses * kRounds);
    EXPECT_EQ(f.failed, 0);
    EXPECT_EQ(f.lost, 0);
    EXPECT_EQ(f.asked, f.overlaps);
    EXPECT_EQ(f.partial, 0);
    EXPECT_GT(f.reads, 0);
    // Cuts are refused (two cuts between saves are one refusal) and what they cut is written back, as the
    // check of the file above shows; every squatter is taken over.
    EXPECT_GT(f.cuts, 0);
    EXPECT_GT(f.damaged, 0);
    EXPECT_GE(f.takeovers + f.squatsLeft, f.squats);
}

void makeDrives(const QString& folder, const QString& dataFolder)
{
    QDir().mkpath(folder + QStringLiteral("/c"));
    QFile::link(dataFolder, folder + QStringLiteral("/d"));
}

TEST(SharedStress, OnALocalFolder)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/KORDEX/DATA/BENDING"));
    QFile lib(data + u'/' + kLibraryRelative);
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write(initialLibrary());
    lib.close();
    std::vector<Station> stations;
    for (int i = 0; i < kProcesses; ++i) {
        const QString drives = dir.filePath(QStringLiteral("ws%1").arg(i));
        makeDrives(drives, data);
        stations.push_back({drives, QString()});
    }
    const QString readerDrives = dir.filePath(QStringLiteral("reader"));
    makeDrives(readerDrives, data);
    report("a local folder", runStress(stations, {readerDrives, QString()}, data + u'/' + kLibraryRelative, QString()));
}

TEST(SharedStress, OnAnSmbShare)
{
    SmbShare share;
    if (!share.skipReason().isEmpty())
        GTEST_SKIP() << share.skipReason().toStdString();
    ASSERT_TRUE(share.error().isEmpty()) << share.error().toStdString();
    const bool named = SmbShare::canNameHosts();
    QDir().mkpath(share.serverFolder() + QStringLiteral("/KORDEX/DATA/BENDING"));
    QDir().mkpath(share.serverFolder() + QStringLiteral("/KORDEX/SYSTEM/misc"));
    QFile lib(share.serverFolder() + u'/' + kLibraryRelative);
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write(initialLibrary());
    lib.close();
    QTemporaryDir dir;
    std::vector<Station> stations;
    for (int i = 0; i <= kProcesses; ++i) {
        const QString name = i < kProcesses ? QStringLiteral("WS%1").arg(i + 1) : QStringLiteral("READER");
        const QString mounted = share.mount(name);
        ASSERT_FALSE(mounted.isEmpty()) << share.error().toStdString();
        const QString drives = dir.filePath(name);
        makeDrives(drives, mounted);
        stations.push_back({drives, named ? name : QString()});
    }
    const Station reader = stations.back();
    stations.pop_back();
    // The local copy folder lies on the share, one for every workstation.
    report("an SMB share",
        runStress(stations, reader, share.serverFolder() + u'/' + kLibraryRelative,
            QStringLiteral("D:\\KORDEX\\SYSTEM\\misc\\")));
}

} // namespace
