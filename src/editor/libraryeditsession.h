#pragma once

#include "editor/cellformat.h"
#include "editor/editingsheet.h"
#include "editor/librarycommands.h"
#include "editor/recordfindings.h"
#include "library/bendtypelibrary.h"
#include "library/librarybackup.h"
#include "library/sharedlibrary.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class Clock;
struct ProgramSettings;

// The library being edited, beneath the main window: the library and its shared file, the editing sheet,
// the bend type being edited and the undo history of its edits. Every change goes through it and it says
// what happened; the window asks the questions, shows the boxes and refills its list and grid from here.
class LibraryEditSession {
public:
    // The settings are read when the session loads, saves or copies, so they may be filled in later.
    explicit LibraryEditSession(const ProgramSettings& settings);

    const BendTypeLibrary& library() const { return m_library; }
    // For callers that change records outside the session's commands; resetHistory() after them.
    BendTypeLibrary& library() { return m_library; }
    const EditingSheet& sheet() const { return m_sheet; }
    EditingSheet& sheet() { return m_sheet; }
    SharedLibraryFile& sharedLibrary() { return m_shared; }
    // The code of the bend type being edited, as its list entry gave it; empty while none is.
    const QString& currentBendType() const { return m_current; }
    // The formula findings of the bend type being edited, from its stored record: the last record of its
    // code, whose values the sheet shows over the others'. None while no bend type is edited.
    QList<FormulaFinding> currentFindings() const;
    bool isCurrent(const QString& code) const;
    // The library file could not be read at start-up: saving would write the empty library over it.
    bool saveBlocked() const { return m_saveBlocked; }

    struct LoadOutcome {
        // The data drive exists; when it does not, the library is empty and saves merge with the file.
        bool driveThere = false;
        bool loaded = false;
        QString error;
        QString warning;
        // The daily backup the load found due, for the caller to make in the background.
        std::optional<LibraryBackup> backup;
    };
    // Reads the standard library file; a file that cannot be read blocks every save of the session.
    LoadOutcome load(const Clock& clock);

    struct SaveOutcome {
        bool saved = false;
        QString error;
        // The merge with the file changed the library in memory: the list must be refilled, and the sheet
        // was rebuilt from the merged record of the bend type being edited.
        bool memoryChanged = false;
        // The bend type being edited was deleted on another workstation; nothing is being edited now.
        QString currentRemoved;
        QString otherHost;
        // What the merge took out of the library: bend types another workstation's save deleted.
        QStringList removed;
        // The file lost bend types that no save on record deleted: the save failed, and they are kept.
        QStringList lostInFile;
        // What the save lock found at its name and did with it, to be told.
        QStringList lockNotices;
    };
    // Saves the library through the shared file, merging with what other workstations saved.
    SaveOutcome save(const SharedLibraryFile::Ask& ask);
    // Memory holds what the file held when this session last read or wrote it: leaving loses nothing.
    bool libraryAsOnFile() const;
    // The last save took the bend type out of the library: it was deleted on another workstation.
    bool removedByLastSave(const QString& code) const;
    const QString& lastOtherHost() const { return m_lastOtherHost; }
    // The user agrees that what the last save found lost from the file goes back into it at the next save.
    void agreeToWriteBack() { m_shared.agreeToWriteBack(); }

    // Makes `code` the bend type being edited: the sheet shows its record and the history starts afresh.
    void pick(const QString& code);
    // Nothing is edited any more: the sheet holds the prompts alone.
    void leaveEditing();

    struct EntryOutcome {
        // What the cell of the entry shows.
        QString cell;
        // The boxes to show, in order.
        QList<EntryNotice> notices;
        // Lines other than the entry's changed (the tag length formula went on to its next line): the
        // whole grid is to be refilled from the sheet.
        bool otherLinesChanged = false;
    };
    // An entry typed or pasted on a sheet line: tidied, checked by the line's rule, written into the sheet
    // and from there into the record of the bend type being edited, as one step of the history.
    EntryOutcome applyEntry(int line, const QString& entry);

    // The history holds the sheet and the records of the bend type being edited; undo and redo put them
    // back as they were, tidying nothing again. They give the line of the step, or nothing when there was
    // none to take.
    std::optional<int> undo();
    std::optional<int> redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // Starts the history afresh from the sheet and records as they now stand.
    void resetHistory();

    enum class NewCode { Current, Exists, BuiltIn, Free };
    // What creating `code` (a normalised code) meets: the built-in one asks before it is created.
    NewCode checkNewCode(const QString& code) const;
    // Creates the bend type, reusing a blank last record, and edits it.
    void create(const QString& code);
    // Deletes the first bend type of the code; false when the library holds none. The sheet keeps
    // showing a bend type being edited that was deleted.
    bool remove(const QString& code);

    struct ImportOutcome {
        bool loaded = false;
        QString error;
        LibraryCommands::MergeCounts counts;
        // The bend type being edited was replaced: the sheet was rebuilt to show it as imported.
        bool currentReplaced = false;
        std::optional<LibraryBackup> backup;
    };
    // Merges the bend types of the library file at `path`, taking its records as they are.
    ImportOutcome import(const QString& path, const Clock& clock, const LibraryCommands::AskReplace& ask);

    struct CopyOutcome {
        bool copied = false;
        QString target;
        QString error;
    };
    // Copies the library file, as last saved, to the root of the floppy `drive` (a normalised drive).
    CopyOutcome copyToFloppy(const QString& drive) const;

private:
    struct Step {
        struct Line {
            int line;
            QString before;
            QString after;
        };
        struct Record {
            int index;
            BendTypeRecord before;
            BendTypeRecord after;
        };
        QList<Line> lines;
        QList<Record> records;
        int line = 0;
    };
    struct State {
        QStringList lines;
        QList<BendTypeRecord> records;
    };
    State capture() const;
    void recordStep(int line);
    void applyStep(const Step& step, bool forward);
    // Takes the last step of `from`, puts it back or forward, and keeps it on `to`.
    std::optional<int> takeStep(std::deque<Step>& from, std::deque<Step>& to, bool forward);
    void rememberLibraryAsOnFile();

    const ProgramSettings& m_settings;
    BendTypeLibrary m_library;
    EditingSheet m_sheet;
    SharedLibraryFile m_shared;
    QString m_current;
    bool m_saveBlocked = false;
    std::optional<quint64> m_libraryOnFile;
    QStringList m_lastRemoved;
    QString m_lastOtherHost;

    State m_state;
    QList<int> m_editedRecords;
    std::deque<Step> m_undo;
    std::deque<Step> m_redo;
};
