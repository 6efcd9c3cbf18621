#include "widgets/singleinstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SingleInstance::SingleInstance(const QString& name, const QString& folder)
{
    m_folder = folder;
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
    m_path = QDir(m_folder).filePath(name + QStringLiteral(".lock"));
#ifndef Q_OS_UNIX
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);
#endif
}

#ifdef Q_OS_UNIX

// The file stays: removing it could take it from under a newer instance that opened it meanwhile, and a
// file that no process holds is taken over at the next start.
SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The lock is the system's own lock on the open file: it lives exactly as long as the process that holds
// it, so whatever a dead process left in the file (nothing, half a line, another program's bytes) does
// not count, and a living holder is never mistaken for a dead one.
SingleInstance::Outcome SingleInstance::lock()
{
    if (m_fd >= 0)
        return Outcome::Locked;
    const QByteArray path = QFile::encodeName(m_path);
    const auto cannot = [&](int error) {
        m_error
            = QStringLiteral("Bendario could not make its lock file %1 in the folder %2: %3.")
                  .arg(QDir(m_folder).relativeFilePath(m_path), m_folder, QString::fromLocal8Bit(std::strerror(error)));
        return Outcome::CannotLock;
    };
    QDir().mkpath(m_folder);
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.constData(), kFlags, 0600);
    // A link at the lock's name is never written through, and a file this user cannot open holds no lock
    // of a living instance: either is replaced by a new lock file.
    if (fd < 0 && (errno == ELOOP || errno == EACCES || errno == EPERM)) {
        const int why = errno;
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || ::unlink(path.constData()) != 0)
            return cannot(why);
        fd = ::open(path.constData(), kFlags | O_EXCL, 0600);
    }
    if (fd < 0)
        return cannot(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return Outcome::Running;
        return cannot(why);
    }
    // Who holds it, for whoever looks.
    const QByteArray owner
        = QByteArray::number(qint64(::getpid())) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0 && ::write(fd, owner.constData(), size_t(owner.size())) < 0) {
        // The lock is held all the same; the note of its owner is only a help.
    }
    m_fd = fd;
    return Outcome::Locked;
}

#else

SingleInstance::~SingleInstance() = default;

SingleInstance::Outcome SingleInstance::lock()
{
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return Outcome::Locked;
    if (m_lock->error() == QLockFile::LockFailedError)
        return Outcome::Running;
    m_error = QStringLiteral("Bendario could not make its lock file in the folder %1.").arg(m_folder);
    return Outcome::CannotLock;
}

#endif
