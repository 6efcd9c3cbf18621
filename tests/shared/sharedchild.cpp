// One simulated workstation's editor core in a process of its own, for the tests of the shared library:
//   sharedchild stress <drives> <id> <rounds> <seed> <journal> <shared codes> <own codes> [local copy folder]
//       each round: load, set leg formula 1 of a random bend type to a token of its own, save; answers
//       the conflict question at random. Prints one line a round; appends one line a committed save to
//       the journal while it still holds the lock.
//   sharedchild read <host file> <stop file> <out>      reads the file in a loop until the stop file exists;
//                                                       writes the reads made and those that found no file
//   sharedchild hold <drives>                           takes the save lock, says "held" and waits to be killed
//   sharedchild cut <host file> <keep records> <period ms> <cuts> <journal>
//       every period, once a save has been committed since its last cut (the journal grew), cuts the file
//       in place by two whole records, never below <keep records>, without the save lock, as a program
//       writing it from another mount might; says "cut <sha1 of what it left>" each time and "cuts N"
//   sharedchild squat <host lock> <period ms> <squats>
//       every period, when nothing lies at the save lock's name, puts a file there; says "squats N"
//   sharedchild race <drives> <start ms> <rounds> <period ms>
//       at each round's moment tries once to take the save lock; when it gets it, holds it a while and says
//       "won <round> <from ms> <to ms>"")
// The library is the standard one on drive D:.
#include "library/sharedlibrary.h"
#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "state/programsettings.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <optional>

namespace {

QString token(const BendTypeRecord& r)
{
    return TrimAll(r.legFormula(1));
}

QString tokenOf(const BendTypeLibrary* lib, const QString& code)
{
    if (!lib)
        return QStringLiteral("-");
    const int i = lib->find(code);
    if (i == 0)
        return QStringLiteral("-");
    const QString t = token((*lib)[i]);
    return t.isEmpty() ? QStringLiteral(".") : t;
}

QByteArray hashOf(const char* data, qint64 size)
{
    return QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Sha1).toHex();
}

ProgramSettings settingsFor(const QString& drives)
{
    HostPaths::setDrivesFolder(drives);
    ProgramSettings s;
    s.DataDrive = QStringLiteral("D:");
    return s;
}

void appendLine(const QString& path, const QByteArray& line)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        f.write(line);
        f.close();
    }
}

int stress(const QStringList& a)
{
    if (a.size() < 9)
        return 2;
    ProgramSettings settings = settingsFor(a[2]);
    const int id = a[3].toInt();
    const int rounds = a[4].toInt();
    QRandomGenerator random(a[5].toUInt());
    const QString journal = a[6];
    const QStringList shared = a[7].split(u',');
    const QStringList own = a[8].split(u',');
    if (a.size() > 9) {
        settings.UseLocalCopy = true;
        settings.LocalCopyFolder = a[9];
    }
    SystemClock clock;
    SaveLockTiming timing;
    timing.staleMillis = 5000;
    timing.waitMillis = 60'000;

    for (int round = 0; round < rounds; ++round) {
        BendTypeLibrary library;
        SharedLibraryFile file;
        file.setTiming(timing);
        QString error;
        if (!LoadBendTypeLibrary(library, QString(), settings, clock, &error)) {
            std::printf("round %d load-failed %s\n", round, qPrintable(error));
            std::fflush(stdout);
            continue;
        }
        const QStringList& pool = random.bounded(2) == 0 ? shared : own;
        const QString code = pool[static_cast<int>(random.bounded(static_cast<quint32>(pool.size())))];
        // A share that does not answer for a moment makes the file look missing, and a load then gives an
        // empty library as for a missing file: load again, as a detailer would start the editor again.
        int reloads = 0;
        while (library.find(code) == 0 && reloads < 100) {
            ++reloads;
            QThread::msleep(20);
            LoadBendTypeLibrary(library, QString(), settings, clock, &error);
        }
        file.setBase(library);
        // A load while the file is cut short reads what is there: its save may then drop what was cut.
        int cutLoad = 0;
        for (int k = 0; k < 10; ++k)
            cutLoad += library.find(QStringLiteral("P%1").arg(k)) == 0 ? 1 : 0;
        const QString mine = QStringLiteral("p%1r%2").arg(id).arg(round);
        const QString base = tokenOf(&library, code);
        const int at = library.find(code);
        if (at == 0) {
            std::printf("round %d missing %s\n", round, qPrintable(code));
            std::fflush(stdout);
            continue;
        }
        library[at].setLegFormula(1, mine);
        // A detailer takes a moment over an edit; meanwhile others save.
        QThread::msleep(random.bounded(25u));

        int asked = 0;
        QString answers;
        // The file as it is just before this save writes it: read here, not taken from the merge.
        std::optional<BendTypeLibrary> before;
        const QString libraryHost = HostPaths::toHost(StandardLibraryPath(settings));
        file.setMerged([&] {
            before.reset();
            QFile f(libraryHost);
            BendTypeLibrary lib;
            if (f.open(QIODevice::ReadOnly) && ReadBendTypeLibrary(f, lib))
                before = std::move(lib);
        });
        file.setCommitted([&](const BendTypeLibrary& written) {
            const BendTypeLibrary* read = before ? &*before : nullptr;
            // Every bend type whose token the save changed, with the file's and the written token.
            QSet<QString> codes;
            for (const BendTypeLibrary* lib : {read, &written}) {
                for (int i = 1; lib && i <= lib->count(); ++i) {
                    if (!IsBlank((*lib)[i].typeName()))
                        codes.insert(TrimAll((*lib)[i].typeName()));
                }
            }
            QStringList changes;
            for (const QString& c : codes) {
                const QString before = tokenOf(read, c);
                const QString after = tokenOf(&written, c);
                if (before != after)
                    changes << c + u':' + before + u'>' + after;
            }
            const QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                                     .arg(id)
                                     .arg(round)
                                     .arg(code, base, tokenOf(read, code), tokenOf(&written, code),
                                         QString::fromLatin1(hashOf(written.data(), written.byteSize())),
                                         changes.isEmpty() ? QStringLiteral("=") : changes.join(u';'));
            appendLine(journal, line.toUtf8());
        });
        const auto ask = [&](const MergeConflict&, const QString&) {
            ++asked;
            const bool keep = random.bounded(2) == 0;
            answers += keep ? u'M' : u'T';
            return keep ? MergeChoice::Mine : MergeChoice::Theirs;
        };
        SharedSaveResult r = file.save(library, settings, ask);
        // A file cut short is refused; the detailer agrees to write back what it lost, and saves again.
        int damaged = 0;
        int takeovers = r.takeovers;
        while (!r.saved && !r.lostInFile.isEmpty() && damaged < 20) {
            ++damaged;
            file.agreeToWriteBack();
            r = file.save(library, settings, ask);
            takeovers += r.takeovers;
        }
        std::printf("round %d code %s token %s base %s saved %d asked %d answers %s takeovers %d error %s damaged %d "
                    "cutload %d\n",
            round, qPrintable(code), qPrintable(mine), qPrintable(base), r.saved ? 1 : 0, asked,
            answers.isEmpty() ? "-" : qPrintable(answers), takeovers,
            r.error.isEmpty() ? "-" : qPrintable(QString(r.error).replace(u' ', u'_')), damaged, cutLoad);
        std::fflush(stdout);
    }
    return 0;
}

int read(const QStringList& a)
{
    if (a.size() < 5)
        return 2;
    QSet<QByteArray> seen;
    qint64 reads = 0;
    qint64 missing = 0;
    while (!QFileInfo::exists(a[3])) {
        QFile f(a[2]);
        ++reads;
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            f.close();
            seen.insert(hashOf(bytes.constData(), bytes.size()));
        } else {
            // A failure of its own kind: the file was not there to read.
            ++missing;
        }
        QThread::msleep(2);
    }
    QFile out(a[4]);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(QByteArray::number(reads) + ' ' + QByteArray::number(missing) + '\n');
    for (const QByteArray& h : seen)
        out.write(h + '\n');
    return 0;
}

int hold(const QStringList& a)
{
    if (a.size() < 3)
        return 2;
    const ProgramSettings settings = settingsFor(a[2]);
    SaveLock lock(StandardLibraryPath(settings));
    QString error;
    if (!lock.acquire(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

int cut(const QStringList& a)
{
    if (a.size() < 7)
        return 2;
    const qint64 keep = a[3].toLongLong();
    const unsigned long period = a[4].toULong();
    const int cuts = a[5].toInt();
    int done = 0;
    qint64 journalAtCut = 0;
    for (int tries = 0; done < cuts && tries < cuts * 200; ++tries) {
        QThread::msleep(period);
        // A cut of a file that every workstation then loads is no cut to them: only one after a save.
        if (QFileInfo(a[6]).size() <= journalAtCut)
            continue;
        journalAtCut = QFileInfo(a[6]).size();
        QFile f(a[2]);
        if (!f.open(QIODevice::ReadWrite))
            continue;
        const QByteArray bytes = f.readAll();
        const qint64 records = bytes.size() / BendTypeRecord::kSize;
        if (records - 2 < keep)
            continue;
        // Cut on the one file read: a save that replaced it meanwhile leaves the cut on the old one, unseen.
        const qint64 left = (records - 2) * BendTypeRecord::kSize;
        if (f.resize(left)) {
            ++done;
            std::printf("cut %s\n", hashOf(bytes.constData(), left).constData());
        }
    }
    std::printf("cuts %d\n", done);
    return 0;
}

int squat(const QStringList& a)
{
    if (a.size() < 5)
        return 2;
    const unsigned long period = a[3].toULong();
    const int squats = a[4].toInt();
    int done = 0;
    for (int tries = 0; done < squats && tries < squats * 30; ++tries) {
        QThread::msleep(period);
        if (QFileInfo::exists(a[2]) || QFileInfo(a[2]).isSymLink())
            continue;
        QFile f(a[2]);
        if (f.open(QIODevice::NewOnly | QIODevice::WriteOnly) && f.write("left by another program\n") > 0)
            ++done;
    }
    std::printf("squats %d\n", done);
    return 0;
}

int race(const QStringList& a)
{
    if (a.size() < 6)
        return 2;
    const ProgramSettings settings = settingsFor(a[2]);
    const qint64 start = a[3].toLongLong();
    const int rounds = a[4].toInt();
    const qint64 period = a[5].toLongLong();
    SaveLockTiming once;
    once.waitMillis = 0;
    for (int round = 0; round < rounds; ++round) {
        const qint64 wait = start + round * period - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
        SaveLock lock(StandardLibraryPath(settings), once);
        if (lock.acquire()) {
            // When it held the lock, by this machine's clock, which every simulated workstation shares.
            const qint64 from = QDateTime::currentMSecsSinceEpoch();
            QThread::msleep(static_cast<unsigned long>(period / 2));
            const qint64 to = QDateTime::currentMSecsSinceEpoch();
            lock.release();
            std::printf("won %d %lld %lld\n", round, static_cast<long long>(from), static_cast<long long>(to));
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);
    int rc = 2;
    if (mode == u"stress")
        rc = stress(a);
    else if (mode == u"read")
        rc = read(a);
    else if (mode == u"hold")
        rc = hold(a);
    else if (mode == u"race")
        rc = race(a);
    else if (mode == u"cut")
        rc = cut(a);
    else if (mode == u"squat")
        rc = squat(a);
    if (rc == 2)
        std::fprintf(stderr, "usage: sharedchild stress|read|hold|race|cut|squat ...\n");
    return rc;
}
