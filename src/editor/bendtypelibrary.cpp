#include "editor/bendtypelibrary.h"

#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "state/programsettings.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kRecordSize = BendTypeRecord::kSize;
constexpr qint64 kMaxLibraryBytes = static_cast<qint64>(kMaxLibraryRecords) * kRecordSize + (kRecordSize - 1);
constexpr qint64 kStreamChunk = 1 << 20;

QString tooLargeText(qint64 bytes)
{
    return QStringLiteral("it is too large for a bend type library (%1 bytes, at most %2 records)")
        .arg(bytes)
        .arg(kMaxLibraryRecords);
}

// Reads exactly `length` bytes; a device that ends early or fails gives the reason.
bool readFully(QIODevice& device, char* to, qint64 length, QString* error)
{
    qint64 done = 0;
    while (done < length) {
        const qint64 got = device.read(to + done, length - done);
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        if (got == 0) {
            if (error)
                *error = QStringLiteral("the file ended after %1 of %2 bytes").arg(done).arg(length);
            return false;
        }
        done += got;
    }
    return true;
}

// A sequential device's bytes up to its end, at most one more than a library may hold.
bool readStream(QIODevice& device, QByteArray& bytes, QString* error)
{
    for (;;) {
        const qint64 room = std::min(kStreamChunk, kMaxLibraryBytes + 1 - bytes.size());
        if (room <= 0)
            return true;
        const qsizetype before = bytes.size();
        bytes.resize(before + room);
        const qint64 got = device.read(bytes.data() + before, room);
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        bytes.resize(before + got);
        if (got == 0)
            return true;
    }
}

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(HostPaths::toHost(a)).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(HostPaths::toHost(b)).canonicalFilePath();
}

} // namespace

BendTypeLibrary::BendTypeLibrary(int count)
    : m_records(static_cast<std::size_t>(std::max(count, 1)))
{
}

void BendTypeLibrary::resize(int count)
{
    m_records.resize(static_cast<std::size_t>(std::max(count, 1)));
}

void BendTypeLibrary::remove(int i)
{
    if (i < 1 || i > count())
        return;
    if (count() == 1) {
        m_records.front() = BendTypeRecord();
        return;
    }
    m_records.erase(m_records.begin() + (i - 1));
}

int BendTypeLibrary::find(const QString& code) const
{
    for (int i = 1; i <= count(); ++i) {
        if (SameText((*this)[i].typeName(), code))
            return i;
    }
    return 0;
}

bool ReadBendTypeLibrary(QIODevice& device, BendTypeLibrary& library, QString* error, LibraryReadInfo* info)
{
    if (!device.isOpen() || !device.isReadable()) {
        if (error)
            *error = QStringLiteral("the file is not open for reading");
        return false;
    }
    QByteArray streamed;
    qint64 total = 0;
    if (device.isSequential()) {
        if (!readStream(device, streamed, error))
            return false;
        total = streamed.size();
    } else {
        total = std::max<qint64>(device.size() - device.pos(), 0);
    }
    if (total > kMaxLibraryBytes) {
        if (error)
            *error = tooLargeText(total);
        return false;
    }
    const qint64 records = total / kRecordSize;
    // Bytes after the last whole record are not read; a file shorter than one record fills its start.
    const qint64 used = records >= 1 ? records * kRecordSize : total;
    BendTypeLibrary read(static_cast<int>(std::max<qint64>(records, 1)));
    if (device.isSequential()) {
        std::memcpy(read.data(), streamed.constData(), static_cast<std::size_t>(used));
    } else if (!readFully(device, read.data(), used, error)) {
        return false;
    }
    library = std::move(read);
    if (info) {
        info->bytes = total;
        info->wholeRecords = static_cast<int>(records);
        info->trailingBytes = total - records * kRecordSize;
    }
    return true;
}

bool WriteBendTypeLibrary(QIODevice& device, const BendTypeLibrary& library, QString* error)
{
    const qint64 length = library.byteSize();
    qint64 done = 0;
    while (done < length) {
        const qint64 put = device.write(library.data() + done, length - done);
        if (put <= 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        done += put;
    }
    // A file keeps the end of what it is given in its buffer, and a failure to write that out is not
    // reported by committing a save file: flush here so that a full disk shows as a failed write.
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush()) {
        if (error)
            *error = file->errorString();
        return false;
    }
    return true;
}

QString StandardLibraryPath(const ProgramSettings& settings)
{
    return settings.DataDrive + QStringLiteral("\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
}

QString LibraryFilePath(const QString& path, const ProgramSettings& settings)
{
    return UpperCase1252(TrimAll(IsBlank(path) ? StandardLibraryPath(settings) : path));
}

QString LibraryBackupPath(const QString& libraryPath)
{
    return ReplaceAll(UpperCase1252(libraryPath), QStringLiteral(".DAT"), QString()) + QStringLiteral(".BAK");
}

bool LoadBendTypeLibrary(BendTypeLibrary& library, const QString& path, const ProgramSettings& settings,
    const Clock& clock, QString* error, QString* warning)
{
    const QString file = LibraryFilePath(path, settings);
    QStringList warnings;
    const auto finish = [&](bool ok, const QString& why) {
        if (!ok && error)
            *error = FileErrorText(QStringLiteral("read"), file, why);
        if (warning)
            *warning = warnings.join(u' ');
        return ok;
    };

    if (!FileExists(file)) {
        library = BendTypeLibrary();
        return finish(true, QString());
    }
    // Before any backup or local copy: those would copy a device without end, or every byte of a huge file.
    const QString host = HostPaths::toHost(file);
    if (IsPipeOrDevice(host))
        return finish(false, PipeOrDeviceReason());
    if (const qint64 size = QFileInfo(host).size(); size > kMaxLibraryBytes)
        return finish(false, tooLargeText(size));

    // At most once a day: the first load on a day after the file last changed keeps the library as it
    // stood before that day's first save. A file dated in the future is not copied.
    const QDateTime modified = QFileInfo(host).lastModified();
    if (modified.isValid() && DayBoundariesBetween(modified, clock.now()) > 0) {
        const QString backup = LibraryBackupPath(file);
        QString why;
        if (!RetryFor(settings.FileRetryMillis, [&] { return CopyFileReplacing(file, backup, &why); }))
            warnings << QStringLiteral("No backup was made of %1. %2").arg(file, why);
    }

    // A local copy folder that holds the library itself would have its copy deleted after reading: the
    // library would be gone.
    // The local copy folder may lie on the share, one for every workstation: each process copies to a
    // name of its own, so that no load reads, or deletes, another one's copy.
    const QString localName = QStringLiteral("%1.%2-%3")
                                  .arg(UpperCase1252(FileNamePart(file)), QSysInfo::machineHostName())
                                  .arg(QCoreApplication::applicationPid());
    ProgramSettings readSettings = settings;
    if (readSettings.UseLocalCopy) {
        const QString local = TrimAll(settings.LocalCopyFolder + localName);
        if (sameFile(local, file))
            readSettings.UseLocalCopy = false;
    }

    QFile device;
    QString localPath;
    QString why;
    if (!OpenSharedForRead(readSettings.sharedRead(), localPath, file, device, &why, localName)) {
        if (error)
            *error = why;
        if (warning)
            *warning = warnings.join(u' ');
        return false;
    }
    BendTypeLibrary loaded;
    bool ok = false;
    if (device.size() > kMaxLibraryBytes) {
        why = tooLargeText(device.size());
    } else {
        ok = RetryFor(
            settings.FileRetryMillis, [&] { return device.seek(0) && ReadBendTypeLibrary(device, loaded, &why); });
    }
    device.close();

    if (readSettings.UseLocalCopy && !localPath.isEmpty()) {
        QString deleteWhy;
        if (!RetryFor(settings.FileRetryMillis, [&] { return DeleteFileRetry(localPath, &deleteWhy); }))
            warnings << deleteWhy;
    }
    if (ok)
        library = std::move(loaded);
    return finish(ok, why);
}

bool SaveBendTypeLibrary(const BendTypeLibrary& library, const ProgramSettings& settings, QString* error)
{
    if (settings.LibrarySaveDisabled)
        return true;
    // Written to a temporary file beside the library that then takes its place: a failed save leaves
    // the whole old library, and a shorter library leaves no old records behind.
    const QString path = StandardLibraryPath(settings);
    // A new installation may not have the library's folder yet; without it no save could ever succeed.
    const qsizetype slash = path.lastIndexOf(u'\\');
    if (slash > 0 && !FolderExists(path.left(slash)))
        MakeFolder(path.left(slash));
    QString why;
    const bool ok = RetryFor(settings.FileRetryMillis, [&] { return WriteLibraryFile(path, library, {}, &why); });
    if (!ok && error)
        *error = why;
    return ok;
}

bool WriteLibraryFile(const QString& path, const BendTypeLibrary& library,
    const std::function<bool(QString*)>& beforeCommit, QString* error)
{
    return SaveAtomically(
        path, [&](QIODevice& device) { return WriteBendTypeLibrary(device, library); }, beforeCommit, error);
}
