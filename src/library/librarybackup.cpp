#include "library/librarybackup.h"

#include "util/files.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// How long the runner's end waits for a backup still being made: long enough for a healthy disk, short
// enough that a program closing on a drive that hangs still ends.
constexpr int kEndWaitMillis = 2000;

} // namespace

QString BackupFailureText(const QString& library, const QString& reason)
{
    return QStringLiteral("No backup was made of %1. %2").arg(library, reason);
}

QString MakeLibraryBackup(LibraryBackup& backup)
{
    if (!backup.source || !backup.source->isOpen())
        return BackupFailureText(
            backup.library, FileErrorText(QStringLiteral("read"), backup.library, QStringLiteral("it is not open")));
    QString why;
    if (RetryFor(
            backup.retryMillis, [&] { return CopyFileReplacing(*backup.source, backup.library, backup.backup, &why); }))
        return QString();
    return BackupFailureText(backup.library, why);
}

struct BackgroundBackups::Shared {
    struct Job {
        LibraryBackup backup;
        Failed failed;
    };
    struct Failure {
        Failed failed;
        QString message;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> queue;
    // The job taken from the queue and not yet ended, by its backup file.
    bool busy = false;
    QString working;
    std::vector<Failure> failures;
    bool ending = false;
    // Null once the owner has gone: nothing may be posted to it then.
    QObject* receiver = nullptr;
    BackgroundBackups* owner = nullptr;
};

BackgroundBackups::BackgroundBackups()
    : m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = &m_receiver;
    m_shared->owner = this;
}

BackgroundBackups::~BackgroundBackups()
{
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->changed.wait_for(lock, std::chrono::milliseconds(kEndWaitMillis),
            [&] { return m_shared->queue.empty() && !m_shared->busy; });
        m_shared->ending = true;
        m_shared->receiver = nullptr;
        m_shared->owner = nullptr;
    }
    m_shared->changed.notify_all();
    if (!m_worker.joinable())
        return;
    bool idle = false;
    {
        const std::lock_guard lock(m_shared->mutex);
        idle = m_shared->queue.empty() && !m_shared->busy;
    }
    // The worker holds its own share of the state: it may finish after the owner has gone.
    if (idle)
        m_worker.join();
    else
        m_worker.detach();
}

void BackgroundBackups::start(LibraryBackup backup, Failed failed)
{
    // The file is the worker's from here on; it takes part in no event processing of any thread.
    if (backup.source)
        backup.source->moveToThread(nullptr);
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->queue.push_back({std::move(backup), std::move(failed)});
    }
    m_shared->changed.notify_all();
    if (!m_worker.joinable())
        m_worker = std::thread(&BackgroundBackups::work, m_shared);
}

void BackgroundBackups::work(const std::shared_ptr<Shared>& shared)
{
    for (;;) {
        Shared::Job job;
        {
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->ending || !shared->queue.empty(); });
            if (shared->queue.empty())
                return;
            job = std::move(shared->queue.front());
            shared->queue.pop_front();
            shared->busy = true;
            shared->working = job.backup.backup;
        }
        QString message = MakeLibraryBackup(job.backup);
        // Closed here: the file is this thread's from the hand-over on.
        job.backup.source.reset();
        {
            const std::lock_guard lock(shared->mutex);
            shared->busy = false;
            shared->working.clear();
            if (!message.isEmpty() && job.failed && shared->receiver) {
                shared->failures.push_back({std::move(job.failed), std::move(message)});
                BackgroundBackups* owner = shared->owner;
                QMetaObject::invokeMethod(
                    shared->receiver, [owner] { owner->tellFailures(); }, Qt::QueuedConnection);
            }
        }
        shared->changed.notify_all();
    }
}

bool BackgroundBackups::wait(int millis)
{
    bool done = false;
    {
        std::unique_lock lock(m_shared->mutex);
        done = m_shared->changed.wait_for(lock, std::chrono::milliseconds(std::max(millis, 0)),
            [&] { return m_shared->queue.empty() && !m_shared->busy; });
    }
    tellFailures();
    return done;
}

QString BackgroundBackups::pending() const
{
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->busy)
        return m_shared->working;
    return m_shared->queue.empty() ? QString() : m_shared->queue.front().backup.backup;
}

void BackgroundBackups::tellFailures()
{
    // Taken out first: telling may show a box whose event loop tells the next failure.
    std::vector<Shared::Failure> failures;
    {
        const std::lock_guard lock(m_shared->mutex);
        failures.swap(m_shared->failures);
    }
    for (Shared::Failure& failure : failures)
        failure.failed(failure.message);
}
