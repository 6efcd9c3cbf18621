#include "util/files.h"

#include "platform/hostpaths.h"
#include "util/codepage.h"
#include "util/pause.h"
#include "util/text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <vector>

namespace {

// Reading a file from outside in one go must not run away with memory: enough for any real file here.
constexpr qint64 kCopyChunk = 1 << 20;

// A save killed between giving its temporary file a name and renaming it leaves that file behind. One this
// old is abandoned: a save in progress holds its name for a moment only.
constexpr qint64 kLeftoverAgeSeconds = 60;

// QSaveFile names its temporary file after the target with a dot and six letters or digits.
bool isSaveLeftover(const QString& name, const QString& target)
{
    if (name.size() != target.size() + 7 || !name.startsWith(target) || name[target.size()] != u'.')
        return false;
    for (qsizetype i = target.size() + 1; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            return false;
    }
    return true;
}

void removeSaveLeftovers(const QString& hostPath)
{
    const QFileInfo target(hostPath);
    const QDateTime abandoned = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverAgeSeconds);
    const QFileInfoList entries = QDir(target.absolutePath())
                                      .entryInfoList({target.fileName() + QStringLiteral(".??????")},
                                          QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (isSaveLeftover(entry.fileName(), target.fileName()) && entry.lastModified().toUTC() < abandoned)
            QFile::remove(entry.absoluteFilePath());
    }
}

// A write that fills the disk is cut short without an error; only the next one tells why.
bool writeAll(QIODevice& device, const char* data, qint64 length)
{
    for (qint64 done = 0; done < length;) {
        const qint64 put = device.write(data + done, length - done);
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

// The same for the write buffer: a flush cut short keeps the rest without a reason, and only flushing the
// rest gives the system's.
bool flushAll(QFileDevice& file)
{
    qint64 left = file.bytesToWrite();
    while (!file.flush()) {
        const qint64 now = file.bytesToWrite();
        if (now == 0 || now >= left)
            return false;
        left = now;
    }
    return true;
}

// Copies the rest of `source` to the end of `target`: inside the system where it can (copy_file_range,
// no bytes through this process), else through one buffer. Nothing may sit in either's buffer yet. A
// failure names its side (`readFailed` for the source) and, where neither file's error text carries the
// system's reason, gives it in `why`.
bool copyContent(QFile& source, QIODevice& target, bool& readFailed, QString& why)
{
    readFailed = false;
#ifdef Q_OS_UNIX
    auto* file = qobject_cast<QFileDevice*>(&target);
    const int in = source.handle();
    const int out = file ? file->handle() : -1;
    if (in >= 0 && out >= 0) {
        const auto failed = [&] {
            why = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        };
#ifdef Q_OS_LINUX
        // Some file systems (and older kernels across two of them) lack it; the buffer then goes on from
        // wherever it stopped.
        for (;;) {
            const ssize_t put = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
            if (put > 0)
                continue;
            if (put == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL && errno != EBADF
                && errno != ETXTBSY && errno != EPERM)
                return failed();
            break;
        }
#endif
        std::vector<char> buffer(static_cast<std::size_t>(kCopyChunk));
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                readFailed = true;
                return failed();
            }
            if (got == 0)
                return true;
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put < 0)
                    return failed();
                if (put == 0) {
                    errno = ENOSPC;
                    return failed();
                }
                done += put;
            }
        }
    }
#else
    Q_UNUSED(why);
#endif
    for (;;) {
        const QByteArray chunk = source.read(kCopyChunk);
        if (chunk.isEmpty()) {
            readFailed = !source.atEnd() && source.error() != QFile::NoError;
            return !readFailed;
        }
        if (!writeAll(target, chunk.constData(), chunk.size()))
            return false;
    }
}

// QSaveFile ignores a failed sync, yet a network drive or a failing disk reports lost writes only there:
// the file would take the old one's place with its end missing.
QString syncFailure(QFileDevice& file)
{
#ifdef Q_OS_UNIX
    if (::fdatasync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return QString::fromLocal8Bit(std::strerror(errno));
#else
    Q_UNUSED(file);
#endif
    return QString();
}

// A large write goes out in pieces of this size, the write-back of each started as soon as it is written.
constexpr qint64 kWritebackPiece = qint64(2) << 20;

// Starts writing the range back to the disk without waiting for it. Only a head start for the sync that
// follows, which reports whatever went wrong; file systems without it are left to the sync.
void startWriteback(QFileDevice& file, qint64 from, qint64 length)
{
#ifdef Q_OS_LINUX
    if (const int fd = file.handle(); fd >= 0)
        ::sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
    Q_UNUSED(from);
    Q_UNUSED(length);
#endif
}

// Links are followed this deep at most; a loop of links ends here.
constexpr int kMaxLinkDepth = 40;

// The file a link leads to, with its folder as it really lies.
QString realTarget(const QString& link)
{
    const QFileInfo target(QFileInfo(link).symLinkTarget());
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? target.absoluteFilePath() : folder + u'/' + target.fileName();
}

} // namespace

namespace {

// Set by a refusal that trying again cannot change; RetryFor then ends at once. Per thread, since a
// backup worker retries its own steps.
thread_local bool t_refused = false;

} // namespace

QString WriteTarget(const QString& path, QString* error)
{
    QString refusal;
    const QString host = HostPaths::toHost(path, &refusal);
    if (host.isEmpty()) {
        if (error)
            *error = FileErrorText(
                QStringLiteral("write"), path, refusal.isEmpty() ? QStringLiteral("it is not a valid path") : refusal);
        t_refused = true;
        return QString();
    }
    QString target = host;
    int depth = 0;
    while (QFileInfo(target).isSymLink()) {
        if (++depth > kMaxLinkDepth) {
            if (error)
                *error = FileErrorText(QStringLiteral("write"), path, QStringLiteral("its links lead round in a loop"));
            t_refused = true;
            return QString();
        }
        target = realTarget(target);
    }
    if (depth == 0)
        return host;
    const QStringList roots = HostPaths::realDriveRoots();
    if (std::none_of(
            roots.begin(), roots.end(), [&](const QString& root) { return HostPaths::isWithin(target, root); })) {
        if (error)
            *error = FileErrorText(QStringLiteral("write"), path,
                QStringLiteral("it is a link to %1, which lies outside the drives folder %2. Nothing was written; "
                               "remove the link or make it lead to a file on one of the drives")
                    .arg(target, HostPaths::drivesFolder()));
        t_refused = true;
        return QString();
    }
    return target;
}

namespace {

} // namespace

QString FileErrorText(const QString& action, const QString& path, const QString& reason)
{
    QString text = QStringLiteral("Could not ") + action + u' ' + path;
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text + u'.';
}

bool FileExists(const QString& path)
{
    if (IsBlank(path))
        return false;
    const QFileInfo info(HostPaths::toHost(path));
    // Hosts without hidden and system attributes have no hidden files; dot files are ordinary here.
#ifdef Q_OS_WIN
    if (info.isHidden())
        return false;
#endif
    return info.exists() && !info.isDir();
}

bool FolderExists(const QString& path)
{
    QString p = path;
    if (p.endsWith(u'\\'))
        p.chop(1);
    if (p.isEmpty())
        return false;
    // "C:" alone is the drive's root.
    if (p.size() == 2 && p[1] == u':')
        p += u'\\';
    return QFileInfo::exists(HostPaths::toHost(p));
}

void MakeFolder(const QString& path)
{
    QString p = TrimAll(path);
    if (p.endsWith(u'\\'))
        p.chop(1);
    if (p.isEmpty())
        return;
    bool madeParents = false;
    for (;;) {
        if (FolderExists(p))
            return;
        const QString host = HostPaths::toHost(p);
        if (host.isEmpty())
            return;
        if (QDir().mkdir(host))
            return;
        const bool parentMissing = !QFileInfo(QFileInfo(host).absolutePath()).isDir();
        if (!parentMissing || madeParents)
            return;
        madeParents = true;
        for (qsizetype i = 3; i < p.size(); ++i) {
            if (p[i] != u'\\')
                continue;
            const QString parent = p.left(i + 1);
            if (const QString h = HostPaths::toHost(parent); !h.isEmpty() && !FolderExists(parent))
                QDir().mkdir(h);
        }
    }
}

bool RetryFor(int millis, const std::function<bool()>& step)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        t_refused = false;
        if (step())
            return true;
        if (t_refused || timer.elapsed() >= millis)
            return false;
        Pause(0.001);
    }
}

qint64 ReadUpTo(QIODevice& device, char* to, qint64 length, QString* error)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 got = device.read(to + done, length - done);
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

bool IsPipeOrDevice(const QString& hostPath)
{
    const QFileInfo info(hostPath);
    return info.exists() && !info.isDir() && !info.isFile();
}

QString PipeOrDeviceReason()
{
    return QStringLiteral("it is a pipe or a device, not a file");
}

bool FileLenRetry(int retryMillis, const QString& path, qint64& length, QString* error)
{
    const QString host = HostPaths::toHost(path);
    const bool ok = RetryFor(retryMillis, [&] {
        const QFileInfo info(host);
        if (!info.exists() || info.isDir())
            return false;
        length = info.size();
        return true;
    });
    if (!ok && error) {
        const QFileInfo info(host);
        *error = FileErrorText(QStringLiteral("find the length of"), path,
            info.isDir() ? QStringLiteral("it is a folder") : QStringLiteral("file not found"));
    }
    return ok;
}

bool OpenSharedForRead(const SharedReadOptions& options, QString& localPath, const QString& path, QFile& file,
    QString* error, const QString& localName)
{
    QString toOpen = path;
    if (options.useLocalCopy) {
        localPath
            = TrimAll(options.localCopyFolder + (localName.isEmpty() ? UpperCase1252(FileNamePart(path)) : localName));
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (CopyFileReplacing(path, localPath)) {
                Pause(0.01);
                if (FileExists(localPath)) {
                    toOpen = localPath;
                    break;
                }
            }
            Pause(0.5);
        }
    }
    file.setFileName(HostPaths::toHost(toOpen));
    if (IsPipeOrDevice(file.fileName())) {
        if (error)
            *error = FileErrorText(QStringLiteral("open"), toOpen, PipeOrDeviceReason());
        return false;
    }
    const bool ok = RetryFor(options.retryMillis, [&] {
        if (QFileInfo(file.fileName()).isDir())
            return false;
        return file.open(QIODevice::ReadOnly);
    });
    if (!ok && error) {
        const QString reason
            = QFileInfo(file.fileName()).isDir() ? QStringLiteral("it is a folder") : file.errorString();
        *error = FileErrorText(QStringLiteral("open"), toOpen, reason);
    }
    return ok;
}

bool DeleteFileRetry(const QString& path, QString* error)
{
    if (!FileExists(path))
        return true;
    QFile file(HostPaths::toHost(path));
    if (file.remove())
        return true;
    if (error)
        *error = FileErrorText(QStringLiteral("delete"), path, file.errorString());
    return false;
}

StagedSave::StagedSave(const QString& path)
    : m_path(path)
{
}

StagedSave::StagedSave(const QString& hostPath, const QString& shownAs)
    : m_path(shownAs.isEmpty() ? hostPath : shownAs)
    , m_hostPath(hostPath.isEmpty() ? QStringLiteral(".") : hostPath)
{
}

StagedSave::~StagedSave()
{
    cancel();
}

QFileDevice* StagedSave::device()
{
    return m_file.get();
}

bool StagedSave::fail(const QString& reason, QString* error)
{
    cancel();
    if (error)
        *error = FileErrorText(QStringLiteral("write"), m_path, reason);
    return false;
}

bool StagedSave::open(QString* error)
{
    cancel();
    // A link is written through to its target, beside which the temporary file then lies.
    const QString host = m_hostPath.isEmpty() ? WriteTarget(m_path, error) : m_hostPath;
    if (host.isEmpty())
        return false;
    // A rename would put a plain file in place of a pipe or a device (or fail on a folder after the whole
    // write): what is there and is no plain file is never replaced.
    if (const QFileInfo there(host); there.exists() && !there.isFile())
        return fail(there.isDir() ? QStringLiteral("it is a folder") : PipeOrDeviceReason(), error);
    removeSaveLeftovers(host);
    m_file = std::make_unique<QSaveFile>(host);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // Qt may name the host path ("Existing file /.../X is not writable"); the user knows the file by its own.
        return fail(m_file->errorString().replace(host, m_path), error);
    }
    return true;
}

bool StagedSave::write(const char* data, qint64 length, QString* error, const std::atomic<bool>* stop)
{
    if (!m_file)
        return fail(QStringLiteral("it was not opened"), error);
    for (qint64 done = 0; done < length;) {
        if (stop && stop->load()) {
            cancel();
            return false;
        }
        const qint64 piece = std::min(kWritebackPiece, length - done);
        if (!writeAll(*m_file, data + done, piece) || !flushAll(*m_file))
            return fail(m_file->errorString(), error);
        startWriteback(*m_file, m_file->pos() - piece, piece);
        done += piece;
    }
    return true;
}

bool StagedSave::writeAt(qint64 offset, const char* data, qint64 length, QString* error)
{
    if (!m_file)
        return fail(QStringLiteral("it was not opened"), error);
    const qint64 end = m_file->pos();
    if (!flushAll(*m_file) || !m_file->seek(offset) || !writeAll(*m_file, data, length) || !flushAll(*m_file)
        || !m_file->seek(std::max(end, offset + length)))
        return fail(m_file->errorString(), error);
    return true;
}

bool StagedSave::sync(QString* error)
{
    if (!m_file)
        return fail(QStringLiteral("it was not opened"), error);
    // The last bytes may still sit in the write buffer; commit() does not report a failure to write them
    // (a full disk), so flush and check first.
    if (!flushAll(*m_file))
        return fail(m_file->errorString(), error);
    if (const QString reason = syncFailure(*m_file); !reason.isEmpty())
        return fail(reason, error);
    return true;
}

bool StagedSave::commit(const std::function<bool(QString*)>& beforeCommit, QString* error)
{
    if (!m_file)
        return fail(QStringLiteral("it was not opened"), error);
    if (QString reason; beforeCommit && !beforeCommit(&reason))
        return fail(reason, error);
    const bool ok = m_file->commit();
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!ok && error)
        *error = FileErrorText(QStringLiteral("write"), m_path, reason);
    return ok;
}

void StagedSave::cancel()
{
    // A save file that goes without being committed takes its temporary file with it.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
}

bool SaveAtomically(const QString& path, const std::function<bool(QIODevice&)>& write, QString* error)
{
    return SaveAtomically(path, write, {}, error);
}

namespace {

// A staged save filled by `write`: the file is flushed and its write checked before it is synced and put in
// place, so that a failed last flush never commits a cut file.
bool SaveStaged(StagedSave& save, const QString& shown, const std::function<bool(QIODevice&)>& write,
    const std::function<bool(QString*)>& beforeCommit, QString* error)
{
    if (!save.open(error))
        return false;
    QFileDevice& file = *save.device();
    const bool written = write(file);
    if (!flushAll(file) || !written) {
        const QString reason = file.errorString();
        save.cancel();
        if (error)
            *error = FileErrorText(QStringLiteral("write"), shown, reason);
        return false;
    }
    return save.sync(error) && save.commit(beforeCommit, error);
}

} // namespace

bool SaveAtomically(const QString& path, const std::function<bool(QIODevice&)>& write,
    const std::function<bool(QString*)>& beforeCommit, QString* error)
{
    StagedSave save(path);
    return SaveStaged(save, path, write, beforeCommit, error);
}

bool SaveHostFileAtomically(
    const QString& hostPath, const std::function<bool(QIODevice&)>& write, QString* error, const QString& shownAs)
{
    StagedSave save(hostPath, shownAs);
    return SaveStaged(save, shownAs.isEmpty() ? hostPath : shownAs, write, {}, error);
}

bool SaveAtomically(const QString& path, const char* data, qint64 length,
    const std::function<bool(QString*)>& beforeCommit, QString* error)
{
    StagedSave save(path);
    return save.open(error) && save.write(data, length, error) && save.sync(error) && save.commit(beforeCommit, error);
}

bool SaveAtomically(const QString& path, const QByteArray& data, QString* error)
{
    return SaveAtomically(path, data.constData(), data.size(), {}, error);
}

bool CopyFileReplacing(const QString& from, const QString& to, QString* error)
{
    QFile source(HostPaths::toHost(from));
    const QFileInfo info(source.fileName());
    if (info.isDir() || IsPipeOrDevice(source.fileName()) || !source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileErrorText(QStringLiteral("read"), from,
                info.isDir()                            ? QStringLiteral("it is a folder")
                    : IsPipeOrDevice(source.fileName()) ? PipeOrDeviceReason()
                                                        : source.errorString());
        return false;
    }
    return CopyFileReplacing(source, from, to, error);
}

bool CopyFileReplacing(QFile& source, const QString& from, const QString& to, QString* error)
{
    bool readFailed = false;
    QString why;
    const bool ok = SaveAtomically(
        to,
        [&](QIODevice& target) {
            // From the start whatever an earlier try read of it; seeking also empties the read buffer.
            if (!source.seek(0)) {
                readFailed = true;
                return false;
            }
            return copyContent(source, target, readFailed, why);
        },
        error);
    // A failure to read the source is its own, not the target's.
    if (readFailed && error)
        *error = FileErrorText(QStringLiteral("read"), from, why.isEmpty() ? source.errorString() : why);
    else if (!ok && !why.isEmpty() && error)
        *error = FileErrorText(QStringLiteral("write"), to, why);
    return ok;
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    const QString host = HostPaths::toHost(path);
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = FileErrorText(QStringLiteral("write"), path, reason);
        return false;
    };
    if (host.isEmpty())
        return fail(QStringLiteral("it is not a valid path"));
    const QFileInfo info(host);
    if (info.isDir() && !info.isSymLink())
        return fail(QStringLiteral("it is a folder"));
    removeSaveLeftovers(host);
    // The content goes whole into a new file under a name of its own beside it, which then takes the place
    // of whatever lies at the name: a rename replaces a link, where writing would go through it.
    static constexpr char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix = QStringLiteral(".");
    for (int i = 0; i < 6; ++i)
        suffix += QChar(kLetters[QRandomGenerator::global()->bounded(62)]);
    QString reason;
    if (!SaveAtomically(path + suffix, data, &reason)) {
        if (error)
            *error = reason.replace(path + suffix, path);
        return false;
    }
    const QString fresh = HostPaths::toHost(path + suffix);
    std::error_code failure;
    std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(host).toStdString(), failure);
    if (failure) {
        QFile::remove(fresh);
        return fail(QString::fromLocal8Bit(failure.message()));
    }
    return true;
}
