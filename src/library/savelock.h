#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QFile;

// How long the save lock is held, watched and waited for.
struct SaveLockTiming {
    int refreshMillis = 1000; // the owner rewrites its lock this often
    int staleMillis = 10'000; // a lock seen unchanged this long is abandoned
    int waitMillis = 30'000; // then a save gives up and says who holds the lock
};

// Who holds a lock, as its file tells.
struct SaveLockOwner {
    QString user;
    QString host;
    qint64 pid = 0;
    QString processStart;
    QString token;
    // The machine, its boot and the process id space the pid belongs to; empty in locks of older editors.
    QString machine;
};

// The short-lived lock a save takes beside the library: a folder ".~lock.<name>#", made only if it does not
// exist (making a folder is atomic on the file server, also over SMB), whose file "owner" holds one line
// "user,host,pid,process start,token,refresh count,time,machine;". The owner rewrites the count while it
// holds the lock; a waiter judges the lock's age by its own monotonic clock, from the moment it last saw
// what lies at the lock's name change, never by the file's time stamps. A lock whose process no longer runs
// on this very machine (same machine id, boot and process id space, not only the same host name), or
// anything at the lock's name unchanged for `staleMillis`, is taken over: moved aside under a name of its
// own, never deleted through whatever it is; only a lock folder of this scheme is then removed.
class SaveLock {
public:
    // `path`: the Windows path of the file to be saved.
    explicit SaveLock(const QString& path, SaveLockTiming timing = {});
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    static QString lockPathFor(const QString& path);
    // The file in the lock that names its owner.
    static QString ownerPathFor(const QString& path) { return lockPathFor(path) + QStringLiteral("\\owner"); }
    // This process as a lock names it.
    static QString hostName();
    // For simulated workstations: the host name locks and notes record; empty goes back to the machine's.
    static void setHostName(const QString& name);
    // This machine, its boot and this process's process id space, as one field.
    static QString machineIdentity();

    // Waits at most `waitMillis`. On failure `error` says why and `holder` names the workstation that
    // holds the lock (empty when none does).
    bool acquire(QString* error = nullptr, QString* holder = nullptr);
    // The lock file still carries this lock's token.
    bool stillMine();
    // Drops the lock if it is still this one's.
    void release();
    bool held() const { return m_file != nullptr; }
    // Locks of others taken over by this one since it was made.
    int takeovers() const { return m_takeovers; }
    // What was found at the lock's name that was no lock of this scheme, and where it was moved.
    const QStringList& notices() const { return m_notices; }

    static bool parse(const QByteArray& content, SaveLockOwner& owner);

private:
    QByteArray content() const;
    bool create(QString* why);
    bool holderGone(const SaveLockOwner& owner) const;
    QByteArray observe(QString* what) const;
    void takeOver(const QByteArray& seen, const QString& what);
    void refreshLoop();

    QString m_path;
    QString m_refusal;
    QString m_lockHost;
    QString m_ownerHost;
    QString m_guardHost;
    SaveLockTiming m_timing;
    QString m_token;
    quint64 m_count = 0;
    int m_takeovers = 0;
    QStringList m_notices;
    // Why the last take-over failed, for the message when the wait ends.
    QString m_takeoverWhy;

    std::unique_ptr<QFile> m_file;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_refresher;
    // Since when (monotonic) the takeover guard has been seen, to find one a killed process left.
    qint64 m_guardSince = 0;
};
