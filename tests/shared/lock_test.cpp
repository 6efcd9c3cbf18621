// The save lock between workstations: an exclusive create that only one of two racing workstations wins,
// and a lock whose holder was killed taken over by the next save.
#include "library/bendtypelibrary.h"
#include "smbshare.h"
#include "util/text.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include <unistd.h>

namespace {

const QString kLibraryRelative = QStringLiteral("KORDEX/DATA/BENDING/BENDARIO.DAT");

struct Station {
    QString drives;
    QString host;
    // In a process id space of its own, as on another machine or in a container: its process ids mean
    // nothing to the other workstations.
    bool ownPidSpace = false;
};

std::unique_ptr<QProcess> startOn(const Station& s, const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    if (s.host.isEmpty())
        p->start(QStringLiteral(SHAREDCHILD_PATH), args);
    else if (s.ownPidSpace)
        p->start(QStringLiteral("unshare"),
            QStringList{QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("--kill-child"),
                QStringLiteral("--mount-proc")}
                + SmbShare::onHost(s.host, QStringLiteral(SHAREDCHILD_PATH), args));
    else
        p->start(QStringLiteral("unshare"), SmbShare::onHost(s.host, QStringLiteral(SHAREDCHILD_PATH), args));
    return p;
}

QByteArray library(const QStringList& codes)
{
    BendTypeLibrary lib(static_cast<int>(codes.size()));
    for (int i = 0; i < codes.size(); ++i)
        lib[i + 1].setTypeName(codes[i]);
    return QByteArray(lib.data(), lib.byteSize());
}

// Two workstations on one data folder: on this machine's disk, or each through its own mount of the share.
class Workstations {
public:
    explicit Workstations(bool smb)
    {
        if (smb) {
            m_share = std::make_unique<SmbShare>();
            if (!m_share->skipReason().isEmpty()) {
                skip = m_share->skipReason();
                return;
            }
            if (!m_share->error().isEmpty()) {
                error = m_share->error();
                return;
            }
            data = m_share->serverFolder();
        } else {
            data = m_dir.filePath(QStringLiteral("data"));
        }
        QDir().mkpath(data + QStringLiteral("/KORDEX/DATA/BENDING"));
        const bool named = smb && SmbShare::canNameHosts();
        for (const char* name : {"WS1", "WS2"}) {
            const QString host = QString::fromLatin1(name);
            QString folder = data;
            if (smb) {
                folder = m_share->mount(host);
                if (folder.isEmpty()) {
                    error = m_share->error();
                    return;
                }
            }
            const QString drives = m_dir.filePath(host);
            QDir().mkpath(drives + QStringLiteral("/c"));
            QFile::link(folder, drives + QStringLiteral("/d"));
            stations.push_back({drives, named ? host : QString()});
        }
    }

    QString libraryFile() const { return data + u'/' + kLibraryRelative; }
    QString lockFile() const { return data + QStringLiteral("/KORDEX/DATA/BENDING/.~lock.BENDARIO.DAT#"); }

    QString skip;
    QString error;
    QString data;
    std::vector<Station> stations;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SmbShare> m_share;
};

class SaveLockBetweenWorkstations : public testing::TestWithParam<bool> { };

// Each workstation tries to take the lock at the same moments; the times each held it never overlap.
void race(const std::vector<Station>& stations, const QString& lockFile)
{
    constexpr int kRaces = 80;
    constexpr qint64 kPeriod = 80;
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 2000;
    std::vector<std::unique_ptr<QProcess>> racers;
    for (const Station& s : stations)
        racers.push_back(startOn(s,
            {QStringLiteral("race"), s.drives, QString::number(start), QString::number(kRaces),
                QString::number(kPeriod)}));
    struct Hold {
        int racer;
        int race;
        qint64 from;
        qint64 to;
    };
    std::vector<Hold> holds;
    for (int i = 0; i < static_cast<int>(racers.size()); ++i) {
        auto& r = racers[static_cast<std::size_t>(i)];
        ASSERT_TRUE(r->waitForFinished(60'000));
        EXPECT_EQ(r->exitCode(), 0) << r->readAllStandardError().toStdString();
        for (const QByteArray& line : r->readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 4 && f[0] == "won")
                holds.push_back({i, f[1].toInt(), f[2].toLongLong(), f[3].toLongLong()});
        }
    }
    // Never two holders at once: the times each held the lock do not overlap.
    int overlaps = 0;
    for (const Hold& a : holds) {
        for (const Hold& b : holds) {
            if (a.racer < b.racer && a.from < b.to && b.from < a.to) {
                ++overlaps;
                ADD_FAILURE() << "racer " << a.racer << " (race " << a.race << ") and racer " << b.racer << " (race "
                              << b.race << ") held the lock at once";
            }
        }
    }
    QSet<int> won;
    for (const Hold& h : holds)
        won.insert(h.race);
    std::cout << "lock races: " << kRaces << ", won: " << won.size() << ", holds: " << holds.size()
              << ", held at once: " << overlaps << std::endl;
    // Each race starts with no lock held, so someone wins nearly every one.
    EXPECT_GT(won.size(), kRaces / 2);
    EXPECT_FALSE(QFile::exists(lockFile));
}

TEST_P(SaveLockBetweenWorkstations, NeverBothWinTheRace)
{
    Workstations w(GetParam());
    if (!w.skip.isEmpty())
        GTEST_SKIP() << w.skip.toStdString();
    ASSERT_TRUE(w.error.isEmpty()) << w.error.toStdString();
    race(w.stations, w.lockFile());
}

// Two workstations of one host name, each in its own process id space: neither may read the other's
// process id as one of its own and take its live lock.
TEST_P(SaveLockBetweenWorkstations, OneHostNameInTwoProcessSpacesNeverTakesALiveLock)
{
    Workstations w(GetParam());
    if (!w.skip.isEmpty())
        GTEST_SKIP() << w.skip.toStdString();
    ASSERT_TRUE(w.error.isEmpty()) << w.error.toStdString();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for process id spaces and host names of their own";
    std::vector<Station> same = w.stations;
    for (Station& s : same) {
        s.host = QStringLiteral("SAME");
        s.ownPidSpace = true;
    }
    auto holder = startOn(same[0], {QStringLiteral("hold"), same[0].drives});
    ASSERT_TRUE(holder->waitForReadyRead(30'000)) << holder->readAllStandardError().toStdString();
    ASSERT_TRUE(holder->readAllStandardOutput().startsWith("held"));
    // Ten tries, each as quick as a save's first look.
    auto other = startOn(same[1],
        {QStringLiteral("race"), same[1].drives, QString::number(QDateTime::currentMSecsSinceEpoch()),
            QStringLiteral("10"), QStringLiteral("100")});
    ASSERT_TRUE(other->waitForFinished(60'000));
    const QByteArray out = other->readAllStandardOutput();
    std::cout << "tries on a live lock of the same host name: 10, taken: " << out.count("won") << std::endl;
    EXPECT_EQ(out.count("won"), 0) << out.toStdString();
    EXPECT_TRUE(QFile::exists(w.lockFile() + QStringLiteral("/owner")));
    holder->kill();
    holder->waitForFinished();
}

TEST_P(SaveLockBetweenWorkstations, AKilledHoldersLockIsTakenOverAndNothingIsLost)
{
    Workstations w(GetParam());
    if (!w.skip.isEmpty())
        GTEST_SKIP() << w.skip.toStdString();
    ASSERT_TRUE(w.error.isEmpty()) << w.error.toStdString();
    QFile lib(w.libraryFile());
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write(library({QStringLiteral("S1"), QStringLiteral("A0")}));
    lib.close();

    auto holder = startOn(w.stations[0], {QStringLiteral("hold"), w.stations[0].drives});
    ASSERT_TRUE(holder->waitForReadyRead(30'000)) << holder->readAllStandardError().toStdString();
    ASSERT_TRUE(holder->readAllStandardOutput().startsWith("held"));
    ASSERT_TRUE(QFile::exists(w.lockFile()));
    holder->kill(); // SIGKILL: no chance to drop the lock
    holder->waitForFinished();
    ASSERT_TRUE(QFile::exists(w.lockFile()));

    // The other workstation's next save: a round of load, edit and save.
    QTemporaryDir work;
    QElapsedTimer timer;
    timer.start();
    auto saver = startOn(w.stations[1],
        {QStringLiteral("stress"), w.stations[1].drives, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("7"),
            work.filePath(QStringLiteral("journal")), QStringLiteral("S1"), QStringLiteral("S1")});
    ASSERT_TRUE(saver->waitForFinished(60'000));
    const qint64 took = timer.elapsed();
    const QString out = QString::fromUtf8(saver->readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral(" saved 1 "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral(" takeovers 1 "))) << out.toStdString();
    std::cout << "killed holder's lock taken over after " << took << " ms" << std::endl;
    // On another host only the lock's age tells (5 s for this workstation); on this one the holder's
    // process is seen to be gone at once.
    EXPECT_LT(took, 20'000);

    QFile after(w.libraryFile());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    BendTypeLibrary onDisk;
    ASSERT_TRUE(ReadBendTypeLibrary(after, onDisk));
    ASSERT_EQ(onDisk.count(), 2);
    EXPECT_EQ(TrimAll(onDisk[onDisk.find(QStringLiteral("S1"))].legFormula(1)), QStringLiteral("p1r0"));
    EXPECT_NE(onDisk.find(QStringLiteral("A0")), 0);
    EXPECT_FALSE(QFile::exists(w.lockFile()));
}

INSTANTIATE_TEST_SUITE_P(Where, SaveLockBetweenWorkstations, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "SmbShare" : "LocalFolder"; });

} // namespace
