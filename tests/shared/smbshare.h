#pragma once

// A private Samba server on the loopback with one FUSE SMB client mount per simulated workstation. Everything
// it starts it stops again by process id, and everything it mounts it unmounts.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <vector>

class SmbShare {
public:
    SmbShare()
    {
        m_skip = unavailable();
        if (!m_skip.isEmpty())
            return;
        const QString t = m_dir.path();
        for (const char* sub : {"private", "lock", "state", "cache", "pid", "ncalrpc", "log", "share"})
            QDir(t).mkpath(QString::fromLatin1(sub));
        QFile conf(t + QStringLiteral("/smb.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("[global]\n"
                                  "  workgroup = WORKGROUP\n  server role = standalone server\n"
                                  "  interfaces = 127.0.0.1\n  bind interfaces only = yes\n  smb ports = 445\n"
                                  "  private dir = %1/private\n  lock directory = %1/lock\n"
                                  "  state directory = %1/state\n  cache directory = %1/cache\n"
                                  "  pid directory = %1/pid\n  ncalrpc dir = %1/ncalrpc\n"
                                  "  log file = %1/log/log.%m\n  map to guest = Bad User\n"
                                  "  server min protocol = SMB2\n  load printers = no\n  printcap name = /dev/null\n"
                                  "  disable spoolss = yes\n  disable netbios = yes\n"
                                  "[kordex]\n  path = %1/share\n  read only = no\n  guest ok = yes\n"
                                  "  force user = root\n")
                       .arg(t)
                       .toUtf8());
        conf.close();
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // A session of its own: when smbd ends it signals its whole process group, which must not be ours.
        m_server.setChildProcessModifier([] { ::setsid(); });
        m_server.setStandardOutputFile(t + QStringLiteral("/log/smbd.out"));
        m_server.start(QStringLiteral("smbd"),
            {QStringLiteral("--foreground"), QStringLiteral("--no-process-group"),
                QStringLiteral("--configfile=") + t + QStringLiteral("/smb.conf"), QStringLiteral("--debug-stdout")});
        if (!m_server.waitForStarted(10'000)) {
            m_skip = QStringLiteral("smbd did not start: ") + m_server.errorString();
            return;
        }
        QElapsedTimer timer;
        timer.start();
        while (!portAnswers() && timer.elapsed() < 15'000 && m_server.state() == QProcess::Running)
            QThread::msleep(50);
        if (!portAnswers())
            m_error = QStringLiteral("smbd started but does not answer on 127.0.0.1:445; see ") + t
                + QStringLiteral("/log");
    }

    ~SmbShare()
    {
        for (auto& m : m_mounts) {
            QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m->point});
            if (m->process.state() != QProcess::NotRunning) {
                m->process.terminate();
                if (!m->process.waitForFinished(5000)) {
                    m->process.kill();
                    m->process.waitForFinished(5000);
                }
            }
        }
        if (m_server.state() != QProcess::NotRunning) {
            const qint64 pid = m_server.processId();
            const std::vector<qint64> children = childrenOf(pid);
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(5000);
            }
            for (qint64 child : children)
                ::kill(static_cast<pid_t>(child), SIGKILL);
        }
    }
    SmbShare(const SmbShare&) = delete;
    SmbShare& operator=(const SmbShare&) = delete;

    // Why the tests cannot run here; empty when they can.
    const QString& skipReason() const { return m_skip; }
    // A failure to start what should have started.
    const QString& error() const { return m_error; }
    // The share's folder as the server holds it.
    QString serverFolder() const { return m_dir.path() + QStringLiteral("/share"); }

    // Mounts the share for one workstation; returns the share's folder in the mount, empty on failure.
    QString mount(const QString& name)
    {
        const QString t = m_dir.path();
        const QString home = t + QStringLiteral("/home-") + name;
        QDir(home).mkpath(QStringLiteral(".smb"));
        writePrivate(home + QStringLiteral("/.smb/smbnetfs.conf"),
            "smb_query_browsers \"false\"\nshow_hidden_hosts \"true\"\nauth \"127.0.0.1\" \"guest\" \"\"\n"
            "host \"127.0.0.1\" visible=true\n");
        writePrivate(home + QStringLiteral("/.smb/smb.conf"), "[global]\n  client min protocol = SMB2\n");
        auto m = std::make_unique<Mount>();
        m->point = t + QStringLiteral("/mnt-") + name;
        QDir().mkpath(m->point);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        m->process.setProcessEnvironment(env);
        m->process.setProcessChannelMode(QProcess::MergedChannels);
        m->process.setStandardOutputFile(t + QStringLiteral("/log/smbnetfs-") + name + QStringLiteral(".out"));
        m->process.start(QStringLiteral("smbnetfs"), {m->point, QStringLiteral("-f")});
        if (!m->process.waitForStarted(10'000)) {
            m_error = QStringLiteral("smbnetfs did not start: ") + m->process.errorString();
            return QString();
        }
        const QString folder = m->point + QStringLiteral("/127.0.0.1/kordex");
        m_mounts.push_back(std::move(m));
        QElapsedTimer timer;
        timer.start();
        const QString probe = folder + QStringLiteral("/.probe-") + name;
        while (timer.elapsed() < 15'000) {
            QFile f(probe);
            if (f.open(QIODevice::WriteOnly)) {
                f.close();
                QFile::remove(probe);
                return folder;
            }
            QThread::msleep(100);
        }
        m_error = QStringLiteral("the share did not appear in the mount ") + m_mounts.back()->point;
        return QString();
    }

    // "unshare -u" gives each simulated workstation a host name of its own.
    static bool canNameHosts()
    {
        return QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-u"), QStringLiteral("true")}) == 0;
    }
    // The program and arguments that run `program` on a workstation called `host`.
    static QStringList onHost(const QString& host, const QString& program, const QStringList& args)
    {
        return QStringList{QStringLiteral("-u"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("hostname \"$0\" && exec \"$@\""), host, program}
        + args;
    }

private:
    struct Mount {
        QString point;
        QProcess process;
    };

    static QString unavailable()
    {
        if (::geteuid() != 0)
            return QStringLiteral("needs root to mount FUSE file systems and to bind port 445");
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
            return QStringLiteral("no /dev/fuse on this machine");
        for (const char* tool : {"smbd", "smbnetfs", "fusermount"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()
                && !QFileInfo::exists(QStringLiteral("/usr/sbin/") + QString::fromLatin1(tool)))
                return QStringLiteral("%1 is not installed (scripts/install-deps installs it)")
                    .arg(QString::fromLatin1(tool));
        }
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(445);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        const int why = errno;
        ::close(s);
        if (!bound)
            return why == EADDRINUSE
                ? QStringLiteral("port 445 is held by another server (%1)").arg(holderOf445())
                : QStringLiteral("cannot bind port 445: %1").arg(QString::fromLocal8Bit(strerror(why)));
        return QString();
    }

    static QString holderOf445()
    {
        QProcess ss;
        ss.start(QStringLiteral("ss"), {QStringLiteral("-ltnpH"), QStringLiteral("sport = :445")});
        ss.waitForFinished(5000);
        const QString out = QString::fromLocal8Bit(ss.readAllStandardOutput()).simplified();
        return out.isEmpty() ? QStringLiteral("unknown") : out;
    }

    static bool portAnswers()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(445);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(s);
        return ok;
    }

    static void writePrivate(const QString& path, const char* text)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    static std::vector<qint64> childrenOf(qint64 pid)
    {
        std::vector<qint64> found;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& e : entries) {
            bool ok = false;
            const qint64 p = e.toLongLong(&ok);
            if (!ok)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 1 && f[1].toLongLong() == pid)
                found.push_back(p);
        }
        return found;
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    std::vector<std::unique_ptr<Mount>> m_mounts;
    QString m_skip;
    QString m_error;
};
