#pragma once

#include "library/bendtypelibrary.h"
#include "library/librarymerge.h"
#include "library/savelock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class StagedSave;
class UserDialogs;

// Conflict question: title and text, buttons Yes (keep this editor's version) and No (take the other's).
QString MergeConflictTitle();
QString MergeConflictText(const MergeConflict& conflict, const QString& otherHost);
// Asks through the dialogs, default No, as questions that change data do.
MergeChoice AskMergeConflict(UserDialogs& dialogs, const MergeConflict& conflict, const QString& otherHost);

struct SharedSaveResult {
    bool saved = false;
    // The library in memory became the merged one (also when the write then failed).
    bool memoryChanged = false;
    QString error;
    // The workstation that saved the file last, as its note says; "another workstation" when none does.
    QString otherHost;
    // Codes (NULs and blanks stripped) that the library held and the merge took out.
    QStringList removed;
    // Codes that the file lost with no save on record that deleted them (a file cut short): the save
    // failed, this editor keeps them, and agreeToWriteBack() lets the next save write them back.
    QStringList lostInFile;
    int conflictsAsked = 0;
    int takeovers = 0;
    // Things found at the save lock's name that were no save lock, and where they were moved.
    QStringList lockNotices;
};

// The steps of a save in the order they begin. The early write runs on a thread of its own from the start of
// Read until Patch or Commit; WriteWhole writes from memory when there is no early write or it failed.
enum class SharedSaveStep { Lock, Read, Merge, Patch, Commit, WriteWhole, Reread, Note, Release };
// "lock", "read", "merge", "patch", "commit", "write whole", "re-read", "note", "release"
const char* SharedSaveStepName(SharedSaveStep step);

// The standard library file as several workstations share it, and what this editor last read or wrote
// of it (the base, one fingerprint per record). A save takes the save lock beside the file, reads the file
// as it is now, merges by bend type, writes it atomically, checks that the lock is still its own before
// the rename, and drops the lock. No question is asked while the lock is held. The library in memory goes
// to the temporary file while the file is read; the merge keeps that copy when it leaves the library as it
// is or only puts records over it in place.
class SharedLibraryFile {
public:
    using Ask = std::function<MergeChoice(const MergeConflict&, const QString& otherHost)>;

    // After a load of the standard file; a file that was not there gives an empty base.
    void setBase(const BendTypeLibrary& loaded) { m_base = PrintsOf(loaded); }
    void setBase(LibraryPrints loadedPrints) { m_base = std::move(loadedPrints); }
    void setEmptyBase() { m_base.clear(); }
    const LibraryPrints& base() const { return m_base; }
    void setTiming(const SaveLockTiming& timing) { m_timing = timing; }
    // For journals of tests, both while the lock is held: `merged` once the merge is made and before the
    // file is written, `committed` with the library written once it has replaced the file.
    void setMerged(std::function<void()> merged) { m_merged = std::move(merged); }
    void setCommitted(std::function<void(const BendTypeLibrary& written)> committed)
    {
        m_committed = std::move(committed);
    }
    // For tests that tell which step a fault or a kill hit: called on the saving thread as each step begins.
    void setStepStarted(std::function<void(SharedSaveStep)> started) { m_stepStarted = std::move(started); }

    // With LibrarySaveDisabled nothing is locked, read, asked or written.
    SharedSaveResult save(BendTypeLibrary& library, const ProgramSettings& settings, const Ask& ask);
    // The user agrees that the bend types of the last save's `lostInFile` go back into the file: the next
    // save keeps this editor's copies of them, if the file has lost no others.
    void agreeToWriteBack() { m_writeBack = m_refusedLost; }

    // Beside the library: who saved it last (host name), with the length and digest of what it wrote, so
    // that a later save can tell that save's deletions from a file cut short.
    static QString lastSaverPath(const QString& libraryPath);
    static QByteArray lastSaverNote(const QString& host, const BendTypeLibrary& written);

private:
    LibraryPrints m_base;
    std::vector<quint64> m_refusedLost;
    std::vector<quint64> m_writeBack;
    SaveLockTiming m_timing;
    std::function<void()> m_merged;
    std::function<void(const BendTypeLibrary&)> m_committed;
    std::function<void(SharedSaveStep)> m_stepStarted;

    // What lasts through one save's rounds, and what one round reads and merges.
    struct SaveRun;
    struct SaveRound;
    enum class Merged { Done, Asked, Failed };
    bool readAsNow(SaveRun& run, SaveRound& round);
    bool rereadWhileCut(SaveRun& run, SaveRound& round) const;
    bool checkNothingLost(SaveRun& run, SaveRound& round);
    Merged mergeWithFile(SaveRun& run, SaveRound& round) const;
    void commit(SaveRun& run, SaveRound& round);
    bool writeMerged(SaveRun& run, const SaveRound& round, StagedSave* written);

    void stepStarted(SharedSaveStep step) const
    {
        if (m_stepStarted)
            m_stepStarted(step);
    }
};
