#include "library/sharedlibrary.h"

#include "library/libraryfileshape.h"
#include "platform/hostpaths.h"
#include "platform/userdialogs.h"
#include "state/programsettings.h"
#include "util/files.h"
#include "util/pause.h"
#include "util/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace {

// A merge that keeps meeting new changes in the file after its questions gives up after this many rounds.
constexpr int kMaxMergeRounds = 20;
// Between two reads of a file that looks cut short or gone.
constexpr double kRereadPause = 0.05;
// A merge in place keeps at most this many of the file's changed records.
constexpr std::size_t kMaxChangedKept = 4096;

struct FileState {
    bool exists = false;
    bool read = false;
    qint64 size = 0;
    BendTypeLibrary library;
    LibraryPrints prints; // of the whole records, taken while reading
    // `library` holds the whole file; otherwise only `changed` holds the records that differ from the base.
    bool whole = false;
    ChangedRecords changed;
    QString why;

    bool sameAs(const FileState& o) const
    {
        return exists == o.exists && read == o.read && size == o.size && (!read || prints == o.prints);
    }
    // An empty file holds no records, as a missing one.
    bool hasRecords() const { return exists && read && size > 0; }
};

constexpr qint64 kReadChunk = 1 << 20;

// Opens the library file for reading; false with the state telling why (gone, a pipe, unreadable).
bool openForMerge(const QString& hostPath, QFile& file, FileState& state)
{
    state.exists = QFileInfo::exists(hostPath);
    if (!state.exists)
        return false;
    // Before opening it: opening a pipe waits for a writer.
    if (IsPipeOrDevice(hostPath)) {
        state.why = PipeOrDeviceReason();
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        state.exists = QFileInfo::exists(hostPath);
        state.why = file.errorString();
        return false;
    }
    return true;
}

// Reads the whole records in pieces and prints each piece while it is still in the cache. A file of 1 to
// 830 bytes fills the start of one record, as the load reads it.
FileState readFile(const QString& hostPath)
{
    FileState state;
    QFile file(hostPath);
    if (!openForMerge(hostPath, file, state))
        return state;
    const qint64 size = file.size();
    const LibraryFileShape shape(size);
    if (shape.tooLarge()) {
        state.why = LibraryTooLargeText(size);
        return state;
    }
    state.size = size;
    const int records = static_cast<int>(shape.libraryRecords());
    state.library = BendTypeLibrary(records);
    state.prints.resize(static_cast<std::size_t>(records));
    const qint64 used = shape.usedBytes();
    qint64 done = 0;
    int printed = 0;
    while (done < used) {
        const qint64 want = std::min(kReadChunk, used - done);
        const qint64 got = ReadUpTo(file, state.library.data() + done, want, &state.why);
        if (got != want) {
            if (got >= 0)
                state.why = QStringLiteral("the file ended early");
            return state;
        }
        done += got;
        const int complete = static_cast<int>(done / BendTypeRecord::kSize);
        for (; printed < complete; ++printed) {
            const BendTypeRecord& r = state.library[printed + 1];
            state.prints[static_cast<std::size_t>(printed)] = PrintOf(r);
        }
    }
    for (; printed < records; ++printed) {
        const BendTypeRecord& r = state.library[printed + 1];
        state.prints[static_cast<std::size_t>(printed)] = PrintOf(r);
    }
    state.read = true;
    state.whole = true;
    return state;
}

// Reads the file through a small buffer, printing every record and keeping only those that differ from
// the base at the same place: in the common case the merge needs no more, and a large library is not
// held twice.
// Mine is printed on the way: a record of mine that is byte for byte the file's at the same place takes
// the file's print, so that only the records changed here need printing of their own.
FileState scanFile(
    const QString& hostPath, const LibraryPrints& base, const BendTypeLibrary& mine, LibraryPrints& minePrints)
{
    minePrints.assign(static_cast<std::size_t>(mine.count()), RecordPrint{});
    std::vector<char> printed(static_cast<std::size_t>(mine.count()), 0);
    struct FillRest {
        const BendTypeLibrary& mine;
        LibraryPrints& prints;
        std::vector<char>& done;
        ~FillRest()
        {
            for (int i = 1; i <= mine.count(); ++i) {
                const std::size_t k = static_cast<std::size_t>(i - 1);
                if (!done[k])
                    prints[k] = PrintOf(mine[i]);
            }
        }
    } fillRest{mine, minePrints, printed};

    FileState state;
    QFile file(hostPath);
    if (!openForMerge(hostPath, file, state))
        return state;
    state.size = file.size();
    const LibraryFileShape shape(state.size);
    if (shape.tooLarge() || shape.trailingBytes != 0 || shape.wholeRecords == 0) {
        // Odd sizes are rare and read whole.
        file.close();
        return readFile(hostPath);
    }
    const qint64 whole = shape.wholeRecords;
    // A piece that stays in the cache between reading it and printing it.
    constexpr int kChunkRecords = 128;
    std::vector<BendTypeRecord> chunk(kChunkRecords);
    state.prints.resize(static_cast<std::size_t>(whole));
    for (qint64 at = 0; at < whole;) {
        const qint64 n = std::min<qint64>(kChunkRecords, whole - at);
        const qint64 want = n * BendTypeRecord::kSize;
        char* to = reinterpret_cast<char*>(chunk.data());
        if (const qint64 got = ReadUpTo(file, to, want, &state.why); got != want) {
            if (got >= 0)
                state.why = QStringLiteral("the file ended early");
            return state;
        }
        for (qint64 k = 0; k < n; ++k) {
            const std::size_t i = static_cast<std::size_t>(at + k);
            const BendTypeRecord& r = chunk[static_cast<std::size_t>(k)];
            const quint64 bytes = RecordFingerprint(r);
            // The same bytes have the same code: only a changed record needs its code read.
            if (i < base.size() && bytes == base[i].bytes)
                state.prints[i] = base[i];
            else
                state.prints[i] = {bytes, CodeKey(r)};
            if (i < printed.size() && mine[static_cast<int>(i) + 1].bytes() == r.bytes()) {
                minePrints[i] = state.prints[i];
                printed[i] = 1;
            }
            if (i < base.size() && state.prints[i] == base[i])
                continue;
            if (state.changed.size() < kMaxChangedKept)
                state.changed.emplace_back(static_cast<int>(i) + 1, r);
        }
        at += n;
    }
    state.read = true;
    if (state.changed.size() >= kMaxChangedKept)
        state.changed.clear(); // too many to merge in place: read whole when it comes to merging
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
    return f.prints.size() < base.size();
}

// The last saver's note: "host,pid,time,bytes,digest;". Older notes end after the time and vouch for
// no file.
struct LastSaver {
    QString host;
    qint64 bytes = -1;
    quint64 digest = 0;
};

LastSaver readLastSaver(const QString& libraryPath)
{
    LastSaver saver;
    QFile note(HostPaths::toHost(SharedLibraryFile::lastSaverPath(libraryPath)));
    if (IsPipeOrDevice(note.fileName()) || !note.open(QIODevice::ReadOnly))
        return saver;
    const QByteArray line = note.read(1024).trimmed();
    const QList<QByteArray> fields = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).split(',');
    saver.host = QString::fromUtf8(fields.value(0));
    if (fields.size() >= 5) {
        bool sized = false;
        bool digested = false;
        const qint64 bytes = fields[3].toLongLong(&sized);
        const quint64 digest = fields[4].toULongLong(&digested, 16);
        if (sized && digested && bytes >= 0) {
            saver.bytes = bytes;
            saver.digest = digest;
        }
    }
    return saver;
}

QByteArray noteLine(const QString& host, qint64 bytes, quint64 digest)
{
    return QStringLiteral("%1,%2,%3,%4,%5;\n")
        .arg(host)
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
        .arg(bytes)
        .arg(digest, 16, 16, QChar(u'0'))
        .toUtf8();
}

void writeLastSaver(const QString& libraryPath, qint64 bytes, quint64 digest)
{
    // Replaced whole and synced, a few ms under the lock; never through a link that leads out of the drives.
    SaveAtomically(SharedLibraryFile::lastSaverPath(libraryPath), noteLine(SaveLock::hostName(), bytes, digest));
}

// Bend types that this editor last read in the file and still holds, and that the file no longer holds.
std::vector<quint64> lostFromFile(const LibraryPrints& base, const LibraryPrints& file, const LibraryPrints& mine)
{
    std::unordered_set<quint64> inFile;
    inFile.reserve(file.size());
    for (const RecordPrint& p : file)
        inFile.insert(p.code);
    std::unordered_set<quint64> gone;
    for (const RecordPrint& p : base) {
        if (p.code != 0 && !inFile.count(p.code))
            gone.insert(p.code);
    }
    std::vector<quint64> lost;
    if (gone.empty())
        return lost;
    for (const RecordPrint& p : mine) {
        if (gone.erase(p.code))
            lost.push_back(p.code);
    }
    return lost;
}

bool allAgreed(const std::vector<quint64>& lost, const std::vector<quint64>& agreed)
{
    const std::unordered_set<quint64> yes(agreed.begin(), agreed.end());
    return std::all_of(lost.begin(), lost.end(), [&](quint64 key) { return yes.count(key) != 0; });
}

// The base without the bend types given: the merge then takes this editor's copies of them as its own new
// ones, and keeps them.
LibraryPrints baseWithout(const LibraryPrints& base, const std::vector<quint64>& keys)
{
    const std::unordered_set<quint64> drop(keys.begin(), keys.end());
    LibraryPrints kept;
    kept.reserve(base.size());
    for (const RecordPrint& p : base) {
        if (!drop.count(p.code))
            kept.push_back(p);
    }
    return kept;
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

// The library as it stands, written to a temporary file beside the library while the file is read and
// merged: in the common case nothing there changed, or only records that go over mine in place, and that
// file is then what the save writes, with the disk's work half done.
class EarlyWrite {
public:
    EarlyWrite(const QString& path, const BendTypeLibrary& library)
        : m_save(path)
    {
        if (!m_save.open())
            return;
        try {
            m_thread = std::thread(
                [this, &library] { m_ok = m_save.write(library.data(), library.byteSize(), nullptr, &m_stop); });
        } catch (const std::system_error&) {
            // No thread to spare: the save writes after the merge, as it would have to anyway.
            m_save.cancel();
        }
    }
    ~EarlyWrite() { discard(); }
    EarlyWrite(const EarlyWrite&) = delete;
    EarlyWrite& operator=(const EarlyWrite&) = delete;

    // Waits for the write; the save to finish when the temporary file holds the whole library.
    StagedSave* finish()
    {
        join();
        return m_ok ? &m_save : nullptr;
    }
    void discard()
    {
        m_stop = true;
        join();
        m_save.cancel();
    }

private:
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    StagedSave m_save;
    std::atomic<bool> m_stop = false;
    bool m_ok = false;
    std::thread m_thread;
};

} // namespace

const char* SharedSaveStepName(SharedSaveStep step)
{
    switch (step) {
    case SharedSaveStep::Lock:
        return "lock";
    case SharedSaveStep::Read:
        return "read";
    case SharedSaveStep::Merge:
        return "merge";
    case SharedSaveStep::Patch:
        return "patch";
    case SharedSaveStep::Commit:
        return "commit";
    case SharedSaveStep::WriteWhole:
        return "write whole";
    case SharedSaveStep::Reread:
        return "re-read";
    case SharedSaveStep::Note:
        return "note";
    case SharedSaveStep::Release:
        return "release";
    }
    return "?";
}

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

QByteArray SharedLibraryFile::lastSaverNote(const QString& host, const BendTypeLibrary& written)
{
    return noteLine(host, written.byteSize(), DigestOf(PrintsOf(written)));
}

QString SharedLibraryFile::lastSaverPath(const QString& libraryPath)
{
    const qsizetype slash = libraryPath.lastIndexOf(u'\\');
    return libraryPath.left(slash + 1) + QStringLiteral(".~saved.") + libraryPath.mid(slash + 1) + u'#';
}

// One save: the lock, the answers given in its rounds so far and its result.
struct SharedLibraryFile::SaveRun {
    SaveRun(BendTypeLibrary& library, const ProgramSettings& settings, const Ask& ask, const QString& path,
        const QString& host, const SaveLockTiming& timing)
        : library(library)
        , settings(settings)
        , ask(ask)
        , path(path)
        , host(host)
        , lock(path, timing)
    {
    }

    BendTypeLibrary& library;
    const ProgramSettings& settings;
    const Ask& ask;
    const QString path;
    const QString host;
    SharedSaveResult result;
    MergeAnswers answers;
    SaveLock lock;
    std::optional<EarlyWrite> early;

    // False, so that a step can end with `return run.fail(why)`.
    bool fail(const QString& why)
    {
        early.reset();
        result.error = why;
        result.takeovers = lock.takeovers();
        result.lockNotices = lock.notices();
        lock.release();
        return false;
    }
};

// One round: the file as it is now, mine printed on the way, and their merge.
struct SharedLibraryFile::SaveRound {
    FileState file;
    LibraryPrints minePrints;
    LastSaver saver;
    // The base without the bend types the user agreed to write back, when there are any.
    LibraryPrints writeBackBase;
    const LibraryPrints* base = nullptr;
    MergeResult merge;
};

SharedSaveResult SharedLibraryFile::save(BendTypeLibrary& library, const ProgramSettings& settings, const Ask& ask)
{
    if (settings.LibrarySaveDisabled) {
        SharedSaveResult result;
        result.saved = true;
        return result;
    }
    const QString path = StandardLibraryPath(settings);
    const QString host = HostPaths::toHost(path);
    // A new installation may not have the library's folder yet; without it no save could ever succeed.
    const qsizetype slash = path.lastIndexOf(u'\\');
    if (slash > 0 && !FolderExists(path.left(slash)))
        MakeFolder(path.left(slash));

    SaveRun run(library, settings, ask, path, host, m_timing);
    for (int i = 0; i < kMaxMergeRounds; ++i) {
        SaveRound round;
        if (!readAsNow(run, round))
            return run.result;
        switch (mergeWithFile(run, round)) {
        case Merged::Failed:
            return run.result;
        case Merged::Asked:
            continue;
        case Merged::Done:
            commit(run, round);
            return run.result;
        }
    }
    run.fail(FileErrorText(QStringLiteral("save"), path,
        QStringLiteral("it kept being changed on other workstations while Bendario asked about it")));
    return run.result;
}

// Takes the lock and reads the file as it is now, with the library written early beside it meanwhile.
bool SharedLibraryFile::readAsNow(SaveRun& run, SaveRound& round)
{
    QString why;
    QString holder;
    stepStarted(SharedSaveStep::Lock);
    if (!run.lock.acquire(&why, &holder))
        return run.fail(why + u'.');
    stepStarted(SharedSaveStep::Read);
    // Only while the file holds as many records as this editor last saw: otherwise the merge builds a
    // library of its own, and the early copy would be work thrown away.
    if (QFileInfo(run.host).size() == qint64(m_base.size()) * BendTypeRecord::kSize)
        run.early.emplace(run.path, run.library);
    else
        run.early.reset();

    round.file = scanFile(run.host, m_base, run.library, round.minePrints);
    if (looksCut(round.file, m_base)) {
        if (!rereadWhileCut(run, round))
            return false;
    } else if (round.file.exists && !round.file.read) {
        return run.fail(FileErrorText(QStringLiteral("read"), run.path, round.file.why));
    }
    round.saver = readLastSaver(run.path);
    run.result.otherHost = round.saver.host.isEmpty() ? QStringLiteral("another workstation") : round.saver.host;
    round.base = &m_base;
    return checkNothingLost(run, round);
}

// The file as it is now, read again while it looks cut short, until two reads agree.
bool SharedLibraryFile::rereadWhileCut(SaveRun& run, SaveRound& round) const
{
    FileState& file = round.file;
    file = readFile(run.host);
    QElapsedTimer waited;
    waited.start();
    bool settled = false;
    while (!settled && waited.elapsed() < run.settings.FileRetryMillis) {
        Pause(kRereadPause);
        FileState again = readFile(run.host);
        settled = again.sameAs(file);
        file = std::move(again);
    }
    const bool wholeAsBefore = file.read && file.size % BendTypeRecord::kSize != 0 && file.prints == m_base;
    if (!settled)
        return run.fail(
            FileErrorText(QStringLiteral("save"), run.path, QStringLiteral("it kept changing while it was read")));
    if (!file.exists)
        return run.fail(FileErrorText(QStringLiteral("save"), run.path,
            QStringLiteral("the file has gone since Bendario last read it; it is not replaced with "
                           "this editor's library alone")));
    if (!file.read)
        return run.fail(FileErrorText(QStringLiteral("read"), run.path, file.why));
    // Bytes after the last whole record that were there when this editor read the file are
    // ignored, as the load ignores them.
    if (!wholeAsBefore && (file.size == 0 || file.size % BendTypeRecord::kSize != 0))
        return run.fail(FileErrorText(QStringLiteral("save"), run.path,
            QStringLiteral("it holds %1 bytes, not a whole bend type library; another program may be "
                           "writing it")
                .arg(file.size)));
    return true;
}

// Bend types missing from the file are another editor's deletions only when its save is on record
// and the file is whole by that save's own account; otherwise the file was cut, and saving now
// would drop them from memory and file alike.
bool SharedLibraryFile::checkNothingLost(SaveRun& run, SaveRound& round)
{
    const FileState& file = round.file;
    const LastSaver& saver = round.saver;
    if (!file.hasRecords() || m_base.empty() || file.prints == m_base)
        return true;
    const std::vector<quint64> lost = lostFromFile(m_base, file.prints, round.minePrints);
    const bool vouched = saver.bytes == file.size && saver.digest == DigestOf(file.prints);
    if (lost.empty() || vouched)
        return true;
    if (!allAgreed(lost, m_writeBack)) {
        m_refusedLost = lost;
        SharedSaveResult& result = run.result;
        result.lostInFile = codesOf(run.library, lost);
        const qsizetype n = result.lostInFile.size();
        return run.fail(FileErrorText(QStringLiteral("save"), run.path,
            QStringLiteral("the file has lost %1 bend type%2 (%3) since Bendario last read it, and no "
                           "save on record deleted %4: it may have been cut short. Nothing was "
                           "written; this editor keeps %5")
                .arg(n)
                .arg(n == 1 ? QString() : QStringLiteral("s"))
                .arg(result.lostInFile.join(QStringLiteral(", ")))
                .arg(n == 1 ? QStringLiteral("it") : QStringLiteral("them"))
                .arg(n == 1 ? QStringLiteral("it") : QStringLiteral("them"))));
    }
    round.writeBackBase = baseWithout(m_base, lost);
    round.base = &round.writeBackBase;
    return true;
}

// Merges mine with the file as read; conflicts are asked with the lock let go, and the round is then
// done again with the answers.
SharedLibraryFile::Merged SharedLibraryFile::mergeWithFile(SaveRun& run, SaveRound& round) const
{
    stepStarted(SharedSaveStep::Merge);
    FileState& file = round.file;
    MergeResult& merge = round.merge;
    const LibraryPrints& base = *round.base;
    if (!file.hasRecords()) {
        merge = MergeLibraries(m_base, run.library, nullptr, {}, run.answers, &round.minePrints);
    } else if (file.prints == base) {
        merge.prints = std::move(round.minePrints);
    } else if (file.whole
        || !MergeInPlace(base, run.library, round.minePrints, file.prints, file.changed, run.answers, merge)) {
        if (!file.whole)
            file = readFile(run.host);
        if (!file.read) {
            run.fail(FileErrorText(QStringLiteral("read"), run.path, file.why));
            return Merged::Failed;
        }
        merge = MergeLibraries(base, run.library, &file.library, file.prints, run.answers, &round.minePrints);
    }
    if (merge.conflicts.empty())
        return Merged::Done;
    run.early.reset();
    // Never a question while the lock is held: others would wait on the answer.
    run.lock.release();
    for (const MergeConflict& c : merge.conflicts) {
        ++run.result.conflictsAsked;
        run.answers.insert(c.key, {run.ask(c, run.result.otherHost), c.theirsPrint});
    }
    return Merged::Asked;
}

// Puts the merge in memory, writes it in the file's place, and leaves the note of who saved it.
void SharedLibraryFile::commit(SaveRun& run, SaveRound& round)
{
    MergeResult& merge = round.merge;
    // Mine as it stands, or with records put over it in place, is what was written early. The early
    // write reads the library in memory: it ends here, before the merge changes that.
    StagedSave* written = nullptr;
    if (merge.tookTheirs && merge.patch.empty())
        run.early.reset();
    else if (run.early)
        written = run.early->finish();

    if (merge.tookTheirs) {
        if (merge.patch.empty()) {
            run.result.removed = codesOf(run.library, merge.removed);
            run.library = std::move(merge.merged);
        } else {
            for (auto& [index, record] : merge.patch)
                run.library[index] = record;
        }
        run.result.memoryChanged = true;
    }
    if (m_merged)
        m_merged();
    if (!writeMerged(run, round, written))
        return;
    m_base = std::move(merge.prints);
    m_writeBack.clear();
    m_refusedLost.clear();
    if (m_committed)
        m_committed(run.library);
    stepStarted(SharedSaveStep::Note);
    writeLastSaver(run.path, run.library.byteSize(), DigestOf(m_base));
    run.result.saved = true;
    run.result.takeovers = run.lock.takeovers();
    run.result.lockNotices = run.lock.notices();
    stepStarted(SharedSaveStep::Release);
    run.lock.release();
}

// The early write with the merge's patches over it, or else the library written whole; either only
// while the lock is still this editor's.
bool SharedLibraryFile::writeMerged(SaveRun& run, const SaveRound& round, StagedSave* written)
{
    const MergeResult& merge = round.merge;
    // The written library is the base only once it has taken the file's place; if the write fails,
    // what was merged stays merged and the file as read is the base, so no choice is asked again.
    QString writeWhy;
    bool lost = false;
    const auto stillMine = [&](QString* reason) {
        if (run.lock.stillMine())
            return true;
        lost = true;
        *reason = QStringLiteral("its save lock was taken over by another workstation");
        return false;
    };
    bool done = false;
    if (written) {
        if (!merge.patch.empty())
            stepStarted(SharedSaveStep::Patch);
        done = true;
        for (const auto& [index, record] : merge.patch) {
            done = done
                && written->writeAt(
                    qint64(index - 1) * BendTypeRecord::kSize, record.bytes().data(), BendTypeRecord::kSize, &writeWhy);
        }
        if (done)
            stepStarted(SharedSaveStep::Commit);
        done = done && written->sync(&writeWhy) && written->commit(stillMine, &writeWhy);
    }
    run.early.reset();
    if (!done && !lost)
        stepStarted(SharedSaveStep::WriteWhole);
    // Otherwise, or when that failed, written again from memory as a whole.
    done = done || RetryFor(run.settings.FileRetryMillis, [&] {
        if (lost)
            return true;
        return WriteLibraryFile(run.path, run.library, stillMine, &writeWhy);
    });
    if (done && !lost)
        return true;
    // A rename whose answer was lost (a time-out on the share) may still have happened.
    stepStarted(SharedSaveStep::Reread);
    const FileState after = readFile(run.host);
    if (after.read && after.size == run.library.byteSize() && after.library == run.library)
        return true;
    m_base = round.file.hasRecords() ? round.file.prints : LibraryPrints();
    return run.fail(writeWhy);
}
