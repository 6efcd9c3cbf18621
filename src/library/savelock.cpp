#include "library/savelock.h"

#include "platform/hostpaths.h"
#include "util/pause.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

// A lock that cannot be created while none exists is given up after this long.
constexpr qint64 kRefusedMillis = 3000;
// The same when the lock's folder is not there (a drive that is gone); a share may not answer for a moment.
constexpr qint64 kFolderGoneMillis = 1000;
constexpr qint64 kRemoveMillis = 2000;

QString lockName(const QString& prefix, const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'\\');
    return path.left(slash + 1) + prefix + path.mid(slash + 1) + u'#';
}

QString safeField(QString text)
{
    text.replace(u',', u'_').replace(u';', u'_').replace(u'\n', u'_').replace(u'\r', u'_');
    return text;
}

// Set for simulated workstations.
QString g_hostName;

QString firstLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readLine(256).trimmed());
}

QString userName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return safeField(user);
}

// When a process started, so that a process id used again by another process is not taken for the holder.
QString processStart(qint64 pid)
{
#ifdef Q_OS_LINUX
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return QString();
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the line, the 20th after the name.
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
#else
    Q_UNUSED(pid);
    return QString();
#endif
}

// A file that another workstation has open for a moment (a waiter reading the lock) cannot be deleted on
// an SMB share until it is closed again.
bool removeSoon(const QString& hostPath)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (QFile::remove(hostPath) || !QFileInfo::exists(hostPath))
            return true;
        if (timer.elapsed() >= kRemoveMillis)
            return false;
        Pause(0.005);
    }
}

// Creating a folder is atomic on every file server and through every client: of two workstations that
// make one at once, exactly one succeeds. An exclusive create of a file is not (an SMB client through
// FUSE may open an existing file instead).
// Set by makeDir: the last failure is one that a share gives while it does not answer for a moment.
thread_local bool t_transient = false;

bool makeDir(const QString& hostPath, QString* why, bool* existed)
{
    *existed = false;
    t_transient = false;
#ifdef Q_OS_UNIX
    if (::mkdir(QFile::encodeName(hostPath).constData(), 0777) == 0)
        return true;
    const int error = errno;
    *existed = error == EEXIST;
    t_transient = error == EIO || error == ETIMEDOUT || error == EAGAIN || error == EBUSY || error == EINTR
        || error == ENOTCONN || error == ECONNRESET || error == EHOSTDOWN;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(error));
    return false;
#else
    if (QDir().mkdir(hostPath))
        return true;
    *existed = QFileInfo::exists(hostPath);
    if (why)
        *why = QStringLiteral("the folder cannot be made");
    return false;
#endif
}

bool removeDirSoon(const QString& hostPath)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (QDir().rmdir(hostPath) || !QFileInfo::exists(hostPath))
            return true;
        if (timer.elapsed() >= kRemoveMillis)
            return false;
        Pause(0.005);
    }
}

QByteArray readWhole(const QString& hostPath, bool* exists = nullptr)
{
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (exists)
            *exists = QFileInfo::exists(hostPath);
        return QByteArray();
    }
    if (exists)
        *exists = true;
    return file.read(4096);
}

} // namespace

SaveLock::SaveLock(const QString& path, SaveLockTiming timing)
    : m_path(path)
    , m_timing(timing)
{
    m_lockHost = HostPaths::toHost(lockPathFor(path), &m_refusal);
    m_ownerHost = m_lockHost + QStringLiteral("/owner");
    m_guardHost = HostPaths::toHost(lockName(QStringLiteral(".~takeover."), path));
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint64 b = QRandomGenerator::system()->generate64();
    m_token = QStringLiteral("%1%2").arg(a, 16, 16, QChar(u'0')).arg(b, 16, 16, QChar(u'0'));
}

SaveLock::~SaveLock()
{
    release();
}

QString SaveLock::lockPathFor(const QString& path)
{
    return lockName(QStringLiteral(".~lock."), path);
}

QString SaveLock::hostName()
{
    return safeField(g_hostName.isEmpty() ? QSysInfo::machineHostName() : g_hostName);
}

void SaveLock::setHostName(const QString& name)
{
    g_hostName = name;
}

QString SaveLock::machineIdentity()
{
    // Host names repeat (cloned machines, containers); a process id means something only within the
    // one process id space of one boot of one machine.
    static const QString identity = [] {
#ifdef Q_OS_LINUX
        QString machine = firstLine(QStringLiteral("/etc/machine-id"));
        if (machine.isEmpty())
            machine = firstLine(QStringLiteral("/var/lib/dbus/machine-id"));
        const QString boot = firstLine(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        QString space = QFile::symLinkTarget(QStringLiteral("/proc/self/ns/pid"));
        if (space.isEmpty()) {
            char link[128] = {};
            const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
            space = n > 0 ? QString::fromLatin1(link, n) : QString();
        }
        space.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (machine.isEmpty() || boot.isEmpty() || space.isEmpty())
            return QString();
        return safeField(machine + u'/' + boot + u'/' + space);
#else
        return QString();
#endif
    }();
    return identity;
}

QByteArray SaveLock::content() const
{
    const qint64 pid = QCoreApplication::applicationPid();
    // Every field keeps its width from one refresh to the next, so a refresh rewrites the line in place.
    const QString line
        = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8;\n")
              .arg(userName(), hostName())
              .arg(pid)
              .arg(processStart(pid), m_token)
              .arg(m_count, 10, 10, QChar(u'0'))
              .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")), machineIdentity());
    return line.toUtf8();
}

bool SaveLock::parse(const QByteArray& content, SaveLockOwner& owner)
{
    const QList<QByteArray> fields = content.trimmed().split(',');
    if (fields.size() < 7)
        return false;
    owner.user = QString::fromUtf8(fields[0]);
    owner.host = QString::fromUtf8(fields[1]);
    bool ok = false;
    owner.pid = fields[2].toLongLong(&ok);
    owner.processStart = QString::fromUtf8(fields[3]);
    owner.token = QString::fromUtf8(fields[4]);
    owner.machine.clear();
    if (fields.size() >= 8) {
        QByteArray machine = fields[7];
        if (machine.endsWith(';'))
            machine.chop(1);
        owner.machine = QString::fromUtf8(machine);
    }
    return ok && !owner.token.isEmpty();
}

bool SaveLock::create(QString* why)
{
    bool existed = false;
    if (!makeDir(m_lockHost, why, &existed))
        return false;
    auto file = std::make_unique<QFile>(m_ownerHost);
    m_count = 0;
    const QByteArray line = content();
    // Created anew rather than opened through whatever lies at its name, so a link planted there is not followed.
    bool opened = file->open(QIODevice::ReadWrite | QIODevice::NewOnly);
    if (!opened && QFile::remove(m_ownerHost))
        opened = file->open(QIODevice::ReadWrite | QIODevice::NewOnly);
    if (!opened || file->write(line) != line.size() || !file->flush()) {
        *why = file->errorString();
        file->close();
        removeSoon(m_ownerHost);
        removeDirSoon(m_lockHost);
        return false;
    }
    m_file = std::move(file);
    m_stop = false;
    m_refresher = std::thread([this] { refreshLoop(); });
    return true;
}

bool SaveLock::holderGone(const SaveLockOwner& owner) const
{
    if (owner.host.compare(hostName(), Qt::CaseInsensitive) != 0)
        return false; // another host: there is no process to ask
    // The same name may be another machine's, or another process id space's: only the lock's age tells.
    if (owner.machine.isEmpty() || owner.machine != machineIdentity())
        return false;
#ifdef Q_OS_UNIX
    if (owner.pid <= 0)
        return false;
    if (::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH)
        return true;
    const QString start = processStart(owner.pid);
    return !owner.processStart.isEmpty() && !start.isEmpty() && start != owner.processStart;
#else
    return false;
#endif
}

// What lies at the lock's name, as a waiter compares it from one look to the next ("lock:" and the owner
// line for a lock folder of this scheme), with `what` saying it in words. Empty when nothing is there.
QByteArray SaveLock::observe(QString* what) const
{
#ifdef Q_OS_UNIX
    struct stat at = {};
    if (::lstat(QFile::encodeName(m_lockHost).constData(), &at) != 0)
        return QByteArray();
    const QByteArray changed = QByteArray::number(qint64(at.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(at.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(at.st_size)) + ':';
    if (S_ISLNK(at.st_mode)) {
        const QString target = QFile::symLinkTarget(m_lockHost);
        *what = QStringLiteral("a link to %1").arg(target);
        return "link:" + QFile::encodeName(target);
    }
    if (S_ISDIR(at.st_mode)) {
        struct stat owner = {};
        if (::lstat(QFile::encodeName(m_ownerHost).constData(), &owner) != 0) {
            *what = QStringLiteral("a save lock without its owner");
            return "lock:";
        }
        if (S_ISREG(owner.st_mode)) {
            *what = QStringLiteral("a save lock");
            return "lock:" + readWhole(m_ownerHost);
        }
        *what = S_ISDIR(owner.st_mode) ? QStringLiteral("a save lock whose owner is a folder")
            : S_ISLNK(owner.st_mode)   ? QStringLiteral("a save lock whose owner is a link")
                                       : QStringLiteral("a save lock whose owner is no file");
        return "odd:" + QByteArray::number(qint64(owner.st_mode)) + ':'
            + QByteArray::number(qint64(owner.st_mtim.tv_sec)) + '.'
            + QByteArray::number(qint64(owner.st_mtim.tv_nsec));
    }
    if (S_ISREG(at.st_mode)) {
        *what = QStringLiteral("a file of %1 bytes").arg(qint64(at.st_size));
        QFile file(m_lockHost);
        return "file:" + changed + (file.open(QIODevice::ReadOnly) ? file.read(256) : QByteArray());
    }
    *what = QStringLiteral("something that is neither a file nor a folder");
    return "other:" + QByteArray::number(qint64(at.st_mode)) + ':' + changed;
#else
    if (!QFileInfo::exists(m_lockHost))
        return QByteArray();
    *what = QStringLiteral("a save lock");
    return "lock:" + readWhole(m_ownerHost);
#endif
}

// One waiter at a time takes an abandoned lock away, under a guard of its own, and only if what lies at the
// lock's name is still what it saw: two waiters must not both take it, the second taking the first one's
// new lock. It is renamed aside, which never reaches through a link; only a lock folder of this scheme is
// then removed.
void SaveLock::takeOver(const QByteArray& seen, const QString& what)
{
    bool existed = false;
    if (!makeDir(m_guardHost, nullptr, &existed)) {
        if (!existed)
            return;
        // A guard that a killed process left behind is abandoned as a lock is.
        QElapsedTimer clock;
        clock.start();
        const qint64 at = clock.msecsSinceReference();
        if (m_guardSince == 0) {
            m_guardSince = at;
        } else if (at - m_guardSince >= m_timing.staleMillis) {
            removeDirSoon(m_guardHost);
            m_guardSince = 0;
        }
        return;
    }
    m_guardSince = 0;
    QString now;
    if (observe(&now) == seen) {
        const QString suffix = QStringLiteral(".aside-%1-%2")
                                   .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss")))
                                   .arg(QRandomGenerator::global()->bounded(0x1000000), 6, 16, QChar(u'0'));
        const QString aside = m_lockHost + suffix;
        if (::rename(QFile::encodeName(m_lockHost).constData(), QFile::encodeName(aside).constData()) == 0) {
            ++m_takeovers;
            m_takeoverWhy.clear();
            SaveLockOwner owner;
            const QByteArray line = seen.mid(5);
            if (seen.startsWith("lock:") && (line.isEmpty() || parse(line, owner))) {
                // An abandoned lock of this scheme: its owner file is the one seen, in a folder of its own.
                removeSoon(aside + QStringLiteral("/owner"));
                removeDirSoon(aside);
            } else {
                m_notices << QStringLiteral("%1 lay at the save lock's name %2 and was moved aside to %3")
                                 .arg(what, lockPathFor(m_path), lockPathFor(m_path) + suffix);
            }
        } else {
            m_takeoverWhy = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    removeDirSoon(m_guardHost);
}

bool SaveLock::acquire(QString* error, QString* holder)
{
    if (held())
        return true;
    // Not through a link out of the drives, nor in a host folder that is no drive.
    if (m_lockHost.isEmpty()) {
        if (error)
            *error = QStringLiteral("Could not take the save lock %1 of %2: %3")
                         .arg(lockPathFor(m_path), m_path,
                             m_refusal.isEmpty() ? QStringLiteral("it is not a valid path") : m_refusal);
        if (holder)
            holder->clear();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    QByteArray seen;
    bool seenAny = false;
    qint64 seenSince = 0;
    QString lastHolder;
    QString lastWhy;
    QElapsedTimer refused;
    for (;;) {
        if (create(&lastWhy))
            return true;
        // A lock's owner line is empty while its maker has not written it yet, or when the maker was killed
        // before it did.
        QString what;
        const QByteArray now = observe(&what);
        const bool exists = !now.isEmpty();
        if (exists) {
            if (!seenAny || now != seen) {
                seen = now;
                seenAny = true;
                seenSince = waited.elapsed();
            }
            SaveLockOwner owner;
            const bool parsed = now.startsWith("lock:") && parse(now.mid(5), owner);
            if (parsed)
                lastHolder = owner.host;
            if ((parsed && holderGone(owner)) || waited.elapsed() - seenSince >= m_timing.staleMillis) {
                const int before = m_takeovers;
                takeOver(seen, what);
                if (m_takeovers != before)
                    continue;
            }
            refused.invalidate();
        } else {
            // Not held, yet it cannot be made (a folder that cannot be written, a drive that is gone, a share
            // that does not answer for a moment): tried a while, not the whole wait.
            const bool folderGone = !QFileInfo(QFileInfo(m_lockHost).absolutePath()).isDir();
            if (!refused.isValid() || t_transient) {
                // A share that does not answer may well answer again: that is worth the whole wait.
                refused.start();
            } else if (refused.elapsed() >= (folderGone ? kFolderGoneMillis : kRefusedMillis)) {
                if (folderGone)
                    lastWhy = QStringLiteral("its folder does not exist (%1)").arg(lastWhy);
                break;
            }
        }
        if (waited.elapsed() >= m_timing.waitMillis)
            break;
        // A little unevenly, so that waiters on several workstations do not keep meeting.
        Pause((20 + QRandomGenerator::global()->bounded(30)) / 1000.0);
    }
    const QString lockPath = lockPathFor(m_path);
    if (holder)
        *holder = lastHolder;
    if (error) {
        if (!m_takeoverWhy.isEmpty())
            *error = QStringLiteral("Could not take the save lock %1 of %2: the lock %3 left cannot be removed (%4)")
                         .arg(lockPath, m_path,
                             lastHolder.isEmpty() ? QStringLiteral("found there")
                                                  : QStringLiteral("that workstation %1").arg(lastHolder),
                             m_takeoverWhy);
        else if (!lastHolder.isEmpty() && QFileInfo::exists(m_lockHost))
            *error = QStringLiteral("%1 is being saved by workstation %2, which still holds its save lock %3 after "
                                    "%4 seconds")
                         .arg(m_path, lastHolder, lockPath)
                         .arg(m_timing.waitMillis / 1000);
        else
            *error = QStringLiteral("Could not take the save lock %1 of %2%3")
                         .arg(lockPath, m_path, lastWhy.isEmpty() ? QString() : QStringLiteral(": ") + lastWhy);
    }
    return false;
}

bool SaveLock::stillMine()
{
    if (!m_file)
        return false;
    // A read that fails or comes back cut (another workstation has the file open for a moment) says
    // nothing: only another token, or no lock at all, means it is no longer this one's.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QByteArray now;
        bool exists = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            now = readWhole(m_ownerHost, &exists);
        }
        SaveLockOwner owner;
        if (parse(now, owner))
            return owner.token == m_token;
        if (!exists || timer.elapsed() >= kRemoveMillis)
            return false;
        QThread::msleep(5);
    }
}

void SaveLock::refreshLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(m_timing.refreshMillis));
        if (m_stop)
            break;
        ++m_count;
        const QByteArray line = content();
        if (m_file->seek(0))
            m_file->write(line);
        m_file->flush();
    }
}

void SaveLock::release()
{
    if (!m_file)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_refresher.joinable())
        m_refresher.join();
    const bool mine = stillMine();
    m_file->close();
    m_file.reset();
    // Taken over while this one was stopped or cut off: the lock now is another's.
    if (mine && removeSoon(m_ownerHost))
        removeDirSoon(m_lockHost);
}
