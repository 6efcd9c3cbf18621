#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Held for the whole run, so that a second start of the program can tell that one is running.
class SingleInstance {
public:
    enum class Outcome {
        Locked, // this process holds the lock
        Running, // a living process on this workstation holds it
        CannotLock, // no lock could be made; errorString() says why
    };

    // The lock lives in the user's runtime folder unless a folder is given.
    explicit SingleInstance(const QString& name, const QString& folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or tells who has it. A lock file that no living process holds (empty, unreadable,
    // garbage, left by a process that died) is taken over. Once taken, the lock stays taken.
    Outcome lock();
    // True when this process holds the lock.
    bool tryLock() { return lock() == Outcome::Locked; }
    // Why the lock could not be made, naming the folder.
    QString errorString() const { return m_error; }
    QString lockPath() const { return m_path; }
    QString folder() const { return m_folder; }

private:
    QString m_folder;
    QString m_path;
    QString m_error;
#ifdef Q_OS_UNIX
    int m_fd = -1;
#else
    std::unique_ptr<QLockFile> m_lock;
#endif
};
