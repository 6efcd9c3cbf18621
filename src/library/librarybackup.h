#pragma once

#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

// The daily backup that a load found due: the library file, open as the load found it, to be copied whole
// over its backup. A file that takes the library's name meanwhile (a save) does not change what is copied.
struct LibraryBackup {
    QString library;
    QString backup;
    std::unique_ptr<QFile> source;
    int retryMillis = 0;
};

// "No backup was made of <library>. <reason>"
QString BackupFailureText(const QString& library, const QString& reason);

// Copies the source over the backup atomically and durably, retrying for the retry time without
// processing window events, so it may run on any thread. Empty when the backup was made, else the
// message for the user.
QString MakeLibraryBackup(LibraryBackup& backup);

// Makes the backups handed to it one after another on a thread of its own, so that a load does not wait
// for its backup and two backups of one file never overlap. A backup's failure is told on the thread
// that made the runner, by that thread's event loop or by wait().
class BackgroundBackups {
public:
    using Failed = std::function<void(const QString& message)>;

    BackgroundBackups();
    // Waits a short while for the backups still to be made; one that takes longer ends on its own, whole
    // or not at all, and its failure goes untold.
    ~BackgroundBackups();
    BackgroundBackups(const BackgroundBackups&) = delete;
    BackgroundBackups& operator=(const BackgroundBackups&) = delete;

    // `failed` hears the message when the backup cannot be made; without it a failure goes untold.
    void start(LibraryBackup backup, Failed failed = {});
    // Waits at most `millis` for every backup handed over to end, then tells the failures of those that
    // ended. True when none is left.
    bool wait(int millis);
    // The backup file of the first backup not yet ended; empty when none is left.
    QString pending() const;

private:
    struct Shared;
    static void work(const std::shared_ptr<Shared>& shared);
    void tellFailures();

    std::shared_ptr<Shared> m_shared;
    // Lives on the owner's thread: the worker posts the telling of a failure to it.
    QObject m_receiver;
    std::thread m_worker;
};
