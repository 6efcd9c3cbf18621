#pragma once

// Real faults of the host for the tests: a full disk, a read-only mount and, for root, file calls made as an
// unprivileged user. Each tells why it cannot be had here, so that a test can skip with that reason.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

inline QString SystemReason(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Mounts made after this belong to this thread's own mount namespace and vanish with the process, whatever
// becomes of the test. Empty when it worked, else the reason.
inline QString EnterPrivateMounts()
{
    if (geteuid() != 0)
        return QStringLiteral("mounting needs root");
    if (unshare(CLONE_NEWNS) != 0)
        return SystemReason("unshare(CLONE_NEWNS)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return SystemReason("making the mounts private");
    return QString();
}

inline QString MountSmallDisk(const QString& folder, const char* size)
{
    const QByteArray options = QByteArray("size=") + size;
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0)
        return SystemReason("mounting a tmpfs");
    return QString();
}

inline QString MountReadOnly(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return SystemReason("bind-mounting");
    if (mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return SystemReason("remounting read-only");
    return QString();
}

inline void Unmount(const QString& folder)
{
    umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// Fills the disk that holds `folder` with one file; false when it never filled.
inline bool FillDisk(const QString& folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    for (int i = 0; i < 1 << 20; ++i) {
        if (filler.write(block) != block.size())
            return true;
    }
    return false;
}

// While it lives, this thread's file calls are checked as those of user and group `nobody`, so that
// permissions hold for root too (root keeps its other rights). Does nothing for a user who is not root.
class AsUnprivilegedUser {
public:
    static constexpr uid_t kNobody = 65534;
    AsUnprivilegedUser()
        : m_root(geteuid() == 0)
    {
        if (m_root) {
            setfsgid(kNobody);
            setfsuid(kNobody);
        }
    }
    ~AsUnprivilegedUser()
    {
        if (m_root) {
            setfsuid(0);
            setfsgid(0);
        }
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

private:
    bool m_root;
};

inline void Chmod(const QString& path, mode_t mode)
{
    chmod(QFile::encodeName(path).constData(), mode);
}
