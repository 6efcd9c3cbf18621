#include "editor/sharedlibrary.h"

#include "platform/hostpaths.h"
#include "platform/userdialogs.h"
#include "setup/programsettings.h"
#include "util/files.h"
#include "util/pause.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unordered_set>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A merge that keeps meeting new changes in the file after its questions gives up after this many rounds.
constexpr int kMaxMergeRounds = 20;
// Between two reads of a file that looks cut short or gone.
constexpr double kRereadPause = 0.05;

struct FileState {
    bool exists = false;
    bool read = false;
    qint64 size = 0;
    BendTypeLibrary library;
    QString why;

    bool sameAs(const FileState& o) const
    {
        return exists == o.exists && read == o.read && size == o.size && (!read || library == o.library);
    }
    // An empty file holds no records, as a missing one.
    bool hasRecords() const { return exists && read && size > 0; }
};

FileState readFile(const QString& hostPath)
{
    FileState state;
    QFile file(hostPath);
    state.exists = QFileInfo::exists(hostPath);
    if (!state.exists)
        return state;
    if (!file.open(QIODevice::ReadOnly)) {
        state.exists = QFileInfo::exists(hostPath);
        state.why = file.errorString();
        return state;
    }
    LibraryReadInfo info;
    state.read = ReadBendTypeLibrary(file, state.library, &state.why, &info);
    state.size = info.bytes;
    return state;
}

// Never read as deletions: a file gone, emptied, cut short or shorter than what this editor last read.
bool looksCut(const FileState& f, const LibraryPrints& base)
{
    if (!f.exists)
        return !base.empty();
    if (!f.read)
        return true;
    if (f.size == 0)
        return !base.empty();
    if (f.size % BendTypeRecord::kSize != 0)
        return true;
    return static_cast<std::size_t>(f.library.count()) < base.size();
}

QString readLastSaver(const QString& libraryPath)
{
    QFile note(HostPaths::toHost(SharedLibraryFile::lastSaverPath(libraryPath)));
    if (!note.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray line = note.read(1024).trimmed();
    return QString::fromUtf8(line.left(line.indexOf(',')));
}

void writeLastSaver(const QString& libraryPath)
{
    // Only a hint for the questions and messages: a plain replace, no sync.
    QSaveFile note(HostPaths::toHost(SharedLibraryFile::lastSaverPath(libraryPath)));
    if (!note.open(QIODevice::WriteOnly))
        return;
    const QString line = QStringLiteral("%1,%2,%3;\n")
                             .arg(SaveLock::hostName())
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    note.write(line.toUtf8());
    note.commit();
}

QStringList codesOf(const BendTypeLibrary& library, const std::vector<quint64>& keys)
{
    QStringList codes;
    if (keys.empty())
        return codes;
    std::unordered_set<quint64> wanted(keys.begin(), keys.end());
    for (int i = 1; i <= library.count() && !wanted.empty(); ++i) {
        const quint64 key = CodeKey(library[i]);
        if (wanted.erase(key))
            codes << TrimAll(library[i].typeName());
    }
    return codes;
}

} // namespace

QString MergeConflictTitle()
{
    return QStringLiteral("Bend Type Changed on Another Workstation");
}

QString MergeConflictText(const MergeConflict& conflict, const QString& otherHost)
{
    QString code = conflict.code;
    code.replace(QChar(u'\0'), QChar(u' '));
    return code + (conflict.deletion ? QStringLiteral(" was deleted on ") : QStringLiteral(" was changed on "))
        + otherHost + QStringLiteral(" and in this editor.") + kCrLf + kCrLf
        + QStringLiteral("Keep this editor's version?");
}

MergeChoice AskMergeConflict(UserDialogs& dialogs, const MergeConflict& conflict, const QString& otherHost)
{
    const DialogAnswer answer = dialogs.message(MergeConflictText(conflict, otherHost), MergeConflictTitle(),
        DialogButtons::YesNo, DialogIcon::Question, DialogAnswer::No);
    return answer == DialogAnswer::Yes ? MergeChoice::Mine : MergeChoice::Theirs;
}

QString SharedLibraryFile::lastSaverPath(const QString& libraryPath)
{
    const qsizetype slash = libraryPath.lastIndexOf(u'\\');
    return libraryPath.left(slash + 1) + QStringLiteral(".~saved.") + libraryPath.mid(slash + 1) + u'#';
}

SharedSaveResult SharedLibraryFile::save(BendTypeLibrary& library, const ProgramSettings& settings, const Ask& ask)
{
    SharedSaveResult result;
    if (settings.LibrarySaveDisabled) {
        result.saved = true;
        return result;
    }
    const QString path = StandardLibraryPath(settings);
    const QString host = HostPaths::toHost(path);
    // A new installation may not have the library's folder yet; without it no save could ever succeed.
    const qsizetype slash = path.lastIndexOf(u'\\');
    if (slash > 0 && !FolderExists(path.left(slash)))
        MakeFolder(path.left(slash));

    MergeAnswers answers;
    SaveLock lock(path, m_timing);
    const auto fail = [&](const QString& why) {
        result.error = why;
        result.takeovers = lock.takeovers();
        lock.release();
        return result;
    };

    for (int round = 0; round < kMaxMergeRounds; ++round) {
        QString why;
        QString holder;
        if (!lock.acquire(&why, &holder))
            return fail(why + u'.');

        // The file as it is now, read again while it looks cut short, until two reads agree.
        FileState file = readFile(host);
        if (looksCut(file, m_base)) {
            QElapsedTimer waited;
            waited.start();
            bool settled = false;
            while (!settled && waited.elapsed() < settings.FileRetryMillis) {
                Pause(kRereadPause);
                FileState again = readFile(host);
                settled = again.sameAs(file);
                file = std::move(again);
            }
            const bool wholeAsBefore = file.read && file.size % BendTypeRecord::kSize != 0
                && MatchesPrints(file.library, m_base);
            if (!settled)
                return fail(FileErrorText(QStringLiteral("save"), path,
                    QStringLiteral("it kept changing while it was read")));
            if (!file.exists)
                return fail(FileErrorText(QStringLiteral("save"), path,
                    QStringLiteral("the file has gone since Bendario last read it; it is not replaced with "
                                   "this editor's library alone")));
            if (!file.read)
                return fail(FileErrorText(QStringLiteral("read"), path, file.why));
            // Bytes after the last whole record that were there when this editor read the file are
            // ignored, as the load ignores them.
            if (!wholeAsBefore && (file.size == 0 || file.size % BendTypeRecord::kSize != 0))
                return fail(FileErrorText(QStringLiteral("save"), path,
                    QStringLiteral("it holds %1 bytes, not a whole bend type library; another program may be "
                                   "writing it")
                        .arg(file.size)));
        }
        result.otherHost = readLastSaver(path);
        if (result.otherHost.isEmpty())
            result.otherHost = QStringLiteral("another workstation");

        MergeResult merge = MergeLibraries(m_base, library, file.hasRecords() ? &file.library : nullptr, answers);
        if (!merge.conflicts.empty()) {
            // Never a question while the lock is held: others would wait on the answer.
            lock.release();
            for (const MergeConflict& c : merge.conflicts) {
                ++result.conflictsAsked;
                answers.insert(c.key, {ask(c, result.otherHost), c.theirsPrint});
            }
            continue;
        }

        if (merge.tookTheirs) {
            result.removed = codesOf(library, merge.removed);
            library = std::move(merge.merged);
            result.memoryChanged = true;
        }
        // The written library is the base only once it has taken the file's place; if the write fails,
        // what was merged stays merged and the file as read is the base, so no choice is asked again.
        const LibraryPrints read = file.hasRecords() ? PrintsOf(file.library) : LibraryPrints();
        QString writeWhy;
        bool lost = false;
        const bool written = RetryFor(settings.FileRetryMillis, [&] {
            if (lost)
                return true;
            return WriteLibraryFile(path, library, [&](QString* reason) {
                if (lock.stillMine())
                    return true;
                lost = true;
                *reason = QStringLiteral("its save lock was taken over by another workstation");
                return false;
            }, &writeWhy);
        }) && !lost;
        if (!written) {
            // A rename whose answer was lost (a time-out on the share) may still have happened.
            const FileState after = readFile(host);
            if (!(after.read && after.size == library.byteSize() && after.library == library)) {
                m_base = read;
                return fail(writeWhy);
            }
        }
        m_base = PrintsOf(library);
        if (m_committed)
            m_committed(file.hasRecords() ? &file.library : nullptr, library);
        writeLastSaver(path);
        result.saved = true;
        result.takeovers = lock.takeovers();
        lock.release();
        return result;
    }
    return fail(FileErrorText(QStringLiteral("save"), path,
        QStringLiteral("it kept being changed on other workstations while Bendario asked about it")));
}
