#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QFile;
class QFileDevice;
class QIODevice;
class QSaveFile;

// Retries of a failing file step go on for at most this long before the failure goes to the caller.
inline constexpr int kFileRetryMillis = 3000;

// How a shared file is read: how long a failing step is retried, and whether through a local copy.
struct SharedReadOptions {
    int retryMillis = kFileRetryMillis;
    bool useLocalCopy = false;
    QString localCopyFolder;
};

// File routines over Windows path texts; every one goes through the host path layer.
// Existence tests never fail: any trouble gives false. Routines that retry do so after 1 ms for at most
// the retry time they are given, then hand the failure, with the path and the system's reason, back.

bool FileExists(const QString& path);
bool FolderExists(const QString& path);
void MakeFolder(const QString& path);

// Repeats `step` after a 1 ms pause until it returns true or `millis` have passed; true when it succeeded.
// A step that fails on a refusal no retry can change (a path that is not valid, a link that leads round
// in a loop or out of the drives folder; see WriteTarget) ends it at once, so the user is told straight away.
bool RetryFor(int millis, const std::function<bool()>& step);

// Something that exists and is neither a folder nor a plain file: a pipe, a device or a socket. Readers
// refuse it before opening it, since opening a pipe waits for a writer and a device may never end.
bool IsPipeOrDevice(const QString& hostPath);
// "it is a pipe or a device, not a file"
QString PipeOrDeviceReason();

// Fills up to `length` bytes from `device`; fewer only at its end. -1 when it fails, with its reason.
qint64 ReadUpTo(QIODevice& device, char* to, qint64 length, QString* error = nullptr);

bool FileLenRetry(int retryMillis, const QString& path, qint64& length, QString* error = nullptr);

// Opens `file` for reading: the file at `path`, or with `useLocalCopy` a copy of it in `localCopyFolder`, whose
// Windows path is then left in `localPath`. The copy is named `localName`, by default the upper-cased file
// name of `path`.
bool OpenSharedForRead(const SharedReadOptions& options, QString& localPath, const QString& path, QFile& file,
    QString* error = nullptr, const QString& localName = QString());

// Deletes the file if it exists; one try, the caller retries.
bool DeleteFileRetry(const QString& path, QString* error = nullptr);

// Replaces the file whole: `write` fills a temporary file beside it (for a link, beside the file it leads
// to; see WriteTarget), which then takes its place. After a crash, a full disk or a failed write the file
// holds its whole old content. Temporary files that a killed save left beside the file more than a minute
// ago are removed first.
bool SaveAtomically(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error = nullptr);
bool SaveAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
// The same, with a last check between writing and renaming: when `beforeCommit` returns false (giving
// its reason), the file is not replaced.
bool SaveAtomically(const QString& path, const std::function<bool(QIODevice&)>& write,
    const std::function<bool(QString*)>& beforeCommit, QString* error = nullptr);
// The same for bytes in memory, written with the least waiting for the disk that a whole replace allows.
bool SaveAtomically(const QString& path, const char* data, qint64 length,
    const std::function<bool(QString*)>& beforeCommit = {}, QString* error = nullptr);

// The same steps one at a time, for a caller that starts writing before it knows whether it keeps what it
// writes: open, write (and put pieces over what was written), sync, then commit, or cancel. Until commit
// the file at `path` is untouched; a save that is neither committed nor cancelled is cancelled when it
// goes. Each step's error is the whole message, as SaveAtomically gives it. Not for two threads at once.
class StagedSave {
public:
    explicit StagedSave(const QString& path);
    // A host path as it stands (an output named on the command line), shown as `shownAs` in messages.
    StagedSave(const QString& hostPath, const QString& shownAs);
    ~StagedSave();
    StagedSave(const StagedSave&) = delete;
    StagedSave& operator=(const StagedSave&) = delete;

    bool open(QString* error = nullptr);
    // Appends. A large write goes out in pieces whose write-back starts as each is written, so that the
    // sync later waits for little. With `stop`, gives up between two pieces once it is set.
    bool write(const char* data, qint64 length, QString* error = nullptr, const std::atomic<bool>* stop = nullptr);
    // Puts `length` bytes at `offset`, within what was written.
    bool writeAt(qint64 offset, const char* data, qint64 length, QString* error = nullptr);
    // Everything written is on the disk (or the server) once this returns true.
    bool sync(QString* error = nullptr);
    // Replaces the file unless `beforeCommit` (when given) returns false with its reason.
    bool commit(const std::function<bool(QString*)>& beforeCommit = {}, QString* error = nullptr);
    void cancel();

    // The file written, for a writer that fills it itself; null until open.
    QFileDevice* device();

private:
    bool fail(const QString& reason, QString* error);

    QString m_path;
    QString m_hostPath; // set for a host path as it stands
    std::unique_ptr<QSaveFile> m_file;
};

// SaveAtomically for a host path as it stands, named `shownAs` in messages. What exists there and is no
// plain file (a pipe, a device, a folder) is never replaced.
bool SaveHostFileAtomically(const QString& hostPath, const std::function<bool(QIODevice&)>& write,
    QString* error = nullptr, const QString& shownAs = QString());

// A file that is a link is written through to the file it leads to when that lies within the drives folder
// (links an administrator made keep working), and not at all when it lies outside. WriteTarget gives the
// host path a write to `path` goes to; empty, with the reason, when it must not be written. Every writer
// of a file, lock files included, goes through it.
QString WriteTarget(const QString& path, QString* error = nullptr);

// Replaces whatever lies at `path`, a link included, by a new file; for a work file that lies outside the
// drives folder, which is never written through.
bool ReplaceFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Copies `from` over `to` atomically; the copy's date is the time of the copy.
bool CopyFileReplacing(const QString& from, const QString& to, QString* error = nullptr);
// The same from a file already open for reading, copied from its start: a file that has taken its name
// since does not change what is copied. `from` names it in messages.
bool CopyFileReplacing(QFile& source, const QString& from, const QString& to, QString* error = nullptr);

// "Could not <action> <path>: <reason>."
QString FileErrorText(const QString& action, const QString& path, const QString& reason);
