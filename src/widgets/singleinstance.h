#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Held for the whole run, so that a second start of the program can tell that one is running.
class SingleInstance {
public:
    // The lock lives in the user's runtime folder unless a folder is given.
    explicit SingleInstance(const QString& name, const QString& folder = QString());
    ~SingleInstance();
    // False when another living process holds the lock.
    bool tryLock();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
