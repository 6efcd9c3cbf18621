#include "setup/setupstore.h"

#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "setup/interpretsetup.h"
#include "state/programsettings.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/pause.h"
#include "util/soundcue.h"
#include "util/text.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {

const QString kSheetTitle = QStringLiteral("Setup sheet");

QString readReason(const QFile& file, const QString& hostPath)
{
    const QFileInfo info(hostPath);
    if (!info.exists())
        return QStringLiteral("file not found");
    if (info.isDir())
        return QStringLiteral("it is a folder");
    return file.errorString();
}

// Opens a setup file for reading, trying again for `retryMillis`.
bool openForRead(QFile& file, const QString& path, int retryMillis, QString* error)
{
    if (IsPipeOrDevice(HostPaths::toHost(path))) {
        if (error)
            *error = FileErrorText(QStringLiteral("read"), path, PipeOrDeviceReason());
        return false;
    }
    const bool ok = RetryFor(retryMillis, [&] {
        file.setFileName(HostPaths::toHost(path));
        const QFileInfo info(file.fileName());
        return info.exists() && !info.isDir() && file.open(QIODevice::ReadOnly);
    });
    if (!ok && error)
        *error = FileErrorText(QStringLiteral("read"), path, readReason(file, file.fileName()));
    return ok;
}

// Whether the file a write of `path` would replace already holds exactly `bytes`: writing it again would
// only cost a flush to the disk (or the office server) at every start-up. Any doubt means no.
bool alreadyHolds(const QString& path, const QByteArray& bytes)
{
    const QString target = WriteTarget(path);
    if (target.isEmpty())
        return false;
    const QFileInfo info(target);
    if (!info.isFile() || info.size() != bytes.size() || IsPipeOrDevice(target))
        return false;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(bytes.size() + 1) == bytes;
}

// Whether a line is blank depends on its runs of equal characters alone, and a line with this many runs
// after its kept part is never blank: an overlong line keeps its first characters and the runs of the
// rest, each as one character, up to this many.
constexpr qsizetype kDigestLength = 8;

// A drive name runs to a few characters; a pointer line this long names none.
constexpr qint64 kPointerReadLimit = 64 * 1024;

QString tooLongText()
{
    return QStringLiteral("it is larger than %1 MB, more than a setup sheet can be; only its start was read")
        .arg(kSetupFileReadLimit / (1024 * 1024));
}

QString setupFolder(const QString& drive)
{
    return drive + QStringLiteral("\\KORDEX\\SYSTEM\\");
}

} // namespace

std::optional<QString> SetupFileDrive(int retryMillis, QString* error)
{
    const QString pointer = QString::fromUtf16(kSetupPointerFile);
    if (!FileExists(pointer))
        return QStringLiteral("C:");
    QFile file;
    if (!openForRead(file, pointer, retryMillis, error))
        return std::nullopt;
    QStringList lines;
    QString reason;
    bool complete = true;
    if (!ReadTextLines(file, 1, lines, &reason, kPointerReadLimit, -1, &complete) || !complete) {
        if (error)
            *error = FileErrorText(QStringLiteral("read"), pointer,
                complete ? reason : QStringLiteral("its first line is too long to name a drive"));
        return std::nullopt;
    }
    return lines.isEmpty() ? QString() : TrimAll(lines.first());
}

QString SetupFilePath(const QString& drive, const QString& fileName)
{
    return setupFolder(drive) + fileName;
}

bool ReadTextLines(QIODevice& device, int maxLines, QStringList& lines, QString* error, qint64 readLimit,
    int keepPerLine, bool* complete)
{
    lines.clear();
    if (complete)
        *complete = true;
    QByteArray current;
    bool afterCr = false;
    bool atEnd = false;
    qint64 total = 0;
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    const char* buffer = chunk.constData();
    while (lines.size() < maxLines && total < readLimit) {
        const qint64 want = std::min<qint64>(chunk.size(), readLimit - total);
        const qint64 got = device.read(chunk.data(), want);
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        if (got == 0) {
            atEnd = true;
            break;
        }
        total += got;
        const char* p = buffer;
        const char* const end = buffer + got;
        while (p < end && lines.size() < maxLines) {
            if (afterCr) {
                afterCr = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            const char* stop = p;
            while (stop < end && *stop != '\r' && *stop != '\n')
                ++stop;
            // The rest of an overlong line is read and dropped, so that the lines after it still count;
            // only its digest is kept.
            const qint64 room = keepPerLine < 0 ? stop - p : std::max<qint64>(keepPerLine - current.size(), 0);
            const qint64 taken = std::min<qint64>(stop - p, room);
            current.append(p, taken);
            for (const char* q = p + taken; q < stop && current.size() < keepPerLine + kDigestLength; ++q) {
                if (current.back() != *q)
                    current.append(*q);
            }
            p = stop;
            if (p < end) {
                lines << DecodeWindows1252(current);
                current.clear();
                afterCr = *p == '\r';
                ++p;
            }
        }
    }
    // Stopped by the limit: the device may still hold more lines, or end right here.
    if (!atEnd && lines.size() < maxLines) {
        char probe;
        const qint64 got = device.read(&probe, 1);
        if (got < 0) {
            if (error)
                *error = device.errorString();
            return false;
        }
        if (got > 0 && complete)
            *complete = false;
    }
    if (!current.isEmpty() && lines.size() < maxLines)
        lines << DecodeWindows1252(current);
    return true;
}

bool LoadSetupLines(QIODevice& device, SetupLines& lines, int& lastUsedLine, QString* error, bool* complete)
{
    QStringList read;
    if (!ReadTextLines(device, SetupLines::Count, read, error, kSetupFileReadLimit, SetupLines::Width, complete))
        return false;
    lines = SetupLines();
    lastUsedLine = 0;
    for (int k = 1; k <= read.size(); ++k) {
        lines.setLine(k, read[k - 1]);
        if (!IsBlank(read[k - 1]))
            lastUsedLine = k;
    }
    return true;
}

bool MergeSetupQueue(QIODevice& device, SetupLines& lines, int lastUsedLine, QString* error)
{
    QStringList queue;
    bool complete = true;
    if (!ReadTextLines(device, SetupLines::Count, queue, error, kSetupFileReadLimit, SetupLines::Width, &complete))
        return false;
    // Half a queue merged and then deleted would lose the rest of the update.
    if (!complete) {
        if (error)
            *error = tooLongText();
        return false;
    }
    for (int k = 1; k <= queue.size(); ++k) {
        const QString& q = queue[k - 1];
        if (k > lastUsedLine)
            lines.overwrite(k, 1, q);
        else
            lines.overwrite(k, 1, q.left(SetupLines::PromptWidth).leftJustified(SetupLines::PromptWidth, u' '));
    }
    return true;
}

QByteArray SetupSheetBytes(const SetupLines& lines)
{
    QByteArray bytes;
    bytes.reserve(SetupLines::Count * (SetupLines::Width + 2));
    for (int k = 1; k <= SetupLines::Count; ++k) {
        // A character the code page lacks may take two units of the line; the file line stays 100 bytes.
        bytes += EncodeWindows1252(lines.line(k)).leftJustified(SetupLines::Width, ' ', true);
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

// Merges PARMS.que into `lines` and keeps it as PARMS.quf; `kept` tells whether that copy was made. The
// queue is deleted only once its copy is made and the sheet has been written with it (removeQueueFile), so
// that an update is never lost; one left behind is merged again at the next start, which changes nothing.
bool mergeQueueFile(int retry, const QString& drive, SetupLines& lines, int lastUsedLine,
    const std::function<void(const QString&)>& report, bool& kept)
{
    kept = false;
    const QString queuePath = SetupFilePath(drive, QStringLiteral("PARMS.que"));
    const QString keptPath = SetupFilePath(drive, QStringLiteral("PARMS.quf"));
    if (!FileExists(queuePath))
        return false;

    QString error;
    SetupLines merged = lines;
    {
        QFile queue;
        bool ok = openForRead(queue, queuePath, retry, &error);
        if (ok) {
            QString reason;
            ok = MergeSetupQueue(queue, merged, lastUsedLine, &reason);
            if (!ok)
                error = FileErrorText(QStringLiteral("read"), queuePath, reason);
        }
        if (!ok) {
            report(
                error + QStringLiteral("\r\n\r\nThe queued setup update was not merged; it stays for the next start."));
            return false;
        }
    }
    lines = merged;

    Pause(0.02);
    if (!RetryFor(retry, [&] { return CopyFileReplacing(queuePath, keptPath, &error); })) {
        report(error + QStringLiteral("\r\n\r\nThe queued setup update was merged and stays in ") + queuePath + u'.');
        return true;
    }
    Pause(0.02);
    kept = true;
    return true;
}

void removeQueueFile(int retry, const QString& drive, const std::function<void(const QString&)>& report)
{
    const QString queuePath = SetupFilePath(drive, QStringLiteral("PARMS.que"));
    QString error;
    if (!RetryFor(retry, [&] { return DeleteFileRetry(queuePath, &error); }))
        report(error
            + QStringLiteral("\r\n\r\nThe queued setup update was merged; it is merged again at the next start."));
    Pause(0.02);
}

} // namespace

SetupReadOutcome ReadSetup(
    SetupLines& setupLines, ProgramSettings& settings, DataDriveChoice& choice, const SetupEdge& edge)
{
    SetupReadOutcome outcome;
    const auto report = [&](const QString& text) {
        outcome.problems << text;
        PlayCue(Cue::Alert, settings.cueFiles(), edge.sound);
        edge.dialogs.message(text, kSheetTitle, DialogButtons::Ok, DialogIcon::Exclamation, DialogAnswer::Ok);
    };
    const QString goingOn = QStringLiteral(
        "\r\n\r\nThe program goes on with its default settings and leaves the setup files as they are.");

    setupLines = SetupLines();
    SetupLines lines;
    int lastUsedLine = 0;
    bool queueKept = false;
    bool sheetComplete = true;
    QString error;
    const std::optional<QString> drive = SetupFileDrive(settings.FileRetryMillis, &error);
    if (!drive) {
        report(error + goingOn);
    } else {
        const QString sheetPath = SetupFilePath(*drive, QStringLiteral("PARMS.TXT"));
        QFile sheet;
        if (!openForRead(sheet, sheetPath, settings.FileRetryMillis, &error)) {
            if (!QFileInfo::exists(HostPaths::toHost(sheetPath)))
                report(QStringLiteral("The setup sheet ") + sheetPath + QStringLiteral(" was not found.")
                    + QStringLiteral("\r\n\r\nThe first line of ") + QString::fromUtf16(kSetupPointerFile)
                    + QStringLiteral(" names the drive that holds it (C: when that file is missing).") + goingOn);
            else
                report(error + goingOn);
        } else {
            QString reason;
            outcome.loaded = LoadSetupLines(sheet, lines, lastUsedLine, &reason, &sheetComplete);
            sheet.close();
            if (!outcome.loaded)
                report(FileErrorText(QStringLiteral("read"), sheetPath, reason) + goingOn);
            else if (!sheetComplete)
                report(QStringLiteral("The setup sheet ") + sheetPath + QStringLiteral(" was not read to its end: ")
                    + tooLongText()
                    + QStringLiteral(".\r\n\r\nThe program goes on with the settings read, and does "
                                     "not write the sheet back, so that none of its lines is lost."));
        }
        if (outcome.loaded && sheetComplete)
            outcome.queueMerged
                = mergeQueueFile(settings.FileRetryMillis, *drive, lines, lastUsedLine, report, queueKept);
    }
    if (outcome.loaded)
        setupLines = lines;

    InterpretSetup(setupLines, settings, choice, edge);

    // A queue whose update could not be written back stays: deleting it would leave the update in memory alone.
    bool writtenBack = true;
    if (outcome.loaded && sheetComplete && !settings.SetupDatabaseActive) {
        if (WriteSetup(setupLines, settings, edge.clock, &error)) {
            outcome.written = !IsBlank(setupLines.value(1));
        } else {
            writtenBack = false;
            report(queueKept
                    ? error + QStringLiteral("\r\n\r\nThe queued setup update stays in PARMS.que for the next start.")
                    : error);
        }
    }
    if (queueKept && writtenBack)
        removeQueueFile(settings.FileRetryMillis, *drive, report);
    return outcome;
}

bool WriteSetup(const SetupLines& lines, const ProgramSettings& settings, const Clock& clock, QString* error)
{
    if (IsBlank(lines.value(1)))
        return true;
    const int retry = settings.FileRetryMillis;
    QString reason;
    const std::optional<QString> drive = SetupFileDrive(retry, &reason);
    if (!drive) {
        if (error)
            *error = reason;
        return false;
    }
    const QString sheetPath = SetupFilePath(*drive, QStringLiteral("PARMS.TXT"));
    const QByteArray bytes = SetupSheetBytes(lines);
    if (!alreadyHolds(sheetPath, bytes)) {
        if (!RetryFor(retry, [&] { return SaveAtomically(sheetPath, bytes, &reason); })) {
            if (error)
                *error = reason + QStringLiteral("\r\n\r\nThe setup sheet keeps its old content.");
            return false;
        }
        Pause(0.01);
    }

    const QString backupPath
        = setupFolder(*drive) + ReplaceAll(FileNamePart(sheetPath), QStringLiteral(".TXT"), QStringLiteral(".BAK"));
    const bool refresh = !FileExists(backupPath)
        || DayBoundariesBetween(QFileInfo(HostPaths::toHost(backupPath)).lastModified(), clock.now()) > 30;
    if (refresh && !RetryFor(retry, [&] { return CopyFileReplacing(sheetPath, backupPath, &reason); })) {
        if (error)
            *error = reason + QStringLiteral("\r\n\r\nThe setup sheet itself was saved.");
        return false;
    }
    return true;
}
