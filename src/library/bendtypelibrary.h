#pragma once

#include "library/bendtyperecord.h"
#include "library/libraryfileshape.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Clock;
class QIODevice;
struct LibraryBackup;
struct ProgramSettings;
struct RecordPrint;

// The bend types of one library file, indexed from 1 in file order. It always holds at least one record.
// The records lie back to back as in the file. An index of the records by code answers look-ups by code
// without a scan; every change made through the library keeps it current, and any access that could
// change a code unseen (the writable operator[], last() and data()) has it rebuilt at the next look-up.
class BendTypeLibrary {
public:
    BendTypeLibrary()
        : BendTypeLibrary(1)
    {
    }
    // `count` blank records, at least one.
    explicit BendTypeLibrary(int count);
    BendTypeLibrary(const BendTypeLibrary& other);
    BendTypeLibrary(BendTypeLibrary&& other) noexcept;
    BendTypeLibrary& operator=(const BendTypeLibrary& other);
    BendTypeLibrary& operator=(BendTypeLibrary&& other) noexcept;
    ~BendTypeLibrary();

    int count() const { return m_count; }
    BendTypeRecord& operator[](int i)
    {
        m_indexStale = true;
        return m_records[i - 1];
    }
    const BendTypeRecord& operator[](int i) const { return m_records[i - 1]; }
    BendTypeRecord& last() { return (*this)[m_count]; }
    const BendTypeRecord& last() const { return m_records[m_count - 1]; }
    // Record i for a change that leaves its code as it is (every field but TypeName); the index stays.
    BendTypeRecord& recordKeepingCode(int i) { return m_records[i - 1]; }

    // Grows with all-zero records or drops records at the end; never below one record.
    void resize(int count);
    void append(const BendTypeRecord& record);
    // Replaces record i whole.
    void replace(int i, const BendTypeRecord& record);
    void setTypeName(int i, const QString& code);
    // Takes record i out, the others keeping their order; the only record is cleared instead.
    void remove(int i);
    // The first record, from 1 upwards, whose code is the same text as `code`; 0 when none is.
    int find(const QString& code) const;
    // Every record whose code has the key, in ascending order.
    std::vector<int> recordsWithCode(TypeNameKey key) const;
    std::vector<int> recordsWithCode(const QString& code) const;
    // Builds the index anew from the records: for whoever changed records behind the library's back.
    void rebuildCodeIndex() const;

    // The records back to back, as in the file.
    const char* data() const { return reinterpret_cast<const char*>(m_records); }
    char* data()
    {
        m_indexStale = true;
        return reinterpret_cast<char*>(m_records);
    }
    qint64 byteSize() const { return static_cast<qint64>(m_count) * BendTypeRecord::kSize; }

    friend bool operator==(const BendTypeLibrary& a, const BendTypeLibrary& b);

private:
    void reserve(int capacity);
    void release() noexcept;
    // The index entries of one key: (key << 32 | record), sorted.
    std::pair<const std::uint64_t*, const std::uint64_t*> entriesOf(TypeNameKey key) const;

    BendTypeRecord* m_records = nullptr;
    // The block m_records lies in: the same pointer, or for a large library the block that holds it
    // aligned to a large page.
    void* m_block = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    // Sorted (key << 32 | record number); valid while m_indexStale is false.
    mutable std::vector<std::uint64_t> m_index;
    mutable bool m_indexStale = true;
};

struct LibraryReadInfo {
    qint64 bytes = 0; // bytes the device held
    int wholeRecords = 0; // whole records among them
    qint64 trailingBytes = 0; // bytes after the last whole record, ignored
};

// Reads records from the device's current position to its end as one block. Bytes beyond the last whole
// record are ignored; 1 to 830 bytes fill the start of a single record, the rest zero; no bytes give one
// blank record. On failure the library is left as it was.
// With `prints`, the print of every record read (as PrintsOf gives them) is put there too, taken by the
// threads that read while the bytes are still in the cache.
bool ReadBendTypeLibrary(QIODevice& device, BendTypeLibrary& library, QString* error = nullptr,
    LibraryReadInfo* info = nullptr, std::vector<RecordPrint>* prints = nullptr);
// Writes all records, in order, as one block.
bool WriteBendTypeLibrary(QIODevice& device, const BendTypeLibrary& library, QString* error = nullptr);

// DataDrive followed by "\KORDEX\DATA\BENDING\BENDARIO.DAT".
QString StandardLibraryPath(const ProgramSettings& settings);
// The file a load reads: the standard file for a blank path, else the path trimmed and upper-cased.
QString LibraryFilePath(const QString& path, const ProgramSettings& settings);
// The upper-cased path with every ".DAT" removed and ".BAK" appended.
QString LibraryBackupPath(const QString& libraryPath);

// Fills the library from the file at `path`, or the standard file when the path is blank. A missing file
// gives one blank record. A file last changed on an earlier day than the clock's today is first copied to
// its backup; a backup or a local copy that fails does not stop the load and is described in `warning`.
// With `deferredBackup` a backup that is due is not made but handed back there, its source open on the
// file as found, for the caller to make later or elsewhere (MakeLibraryBackup, BackgroundBackups).
// When the file cannot be read within the retry time, the library is left as it was, `error` names the
// path and the reason, and the result is false.
// With `prints`, a load that succeeds also gives the print of every record, as ReadBendTypeLibrary does.
bool LoadBendTypeLibrary(BendTypeLibrary& library, const QString& path, const ProgramSettings& settings,
    const Clock& clock, QString* error = nullptr, QString* warning = nullptr,
    std::optional<LibraryBackup>* deferredBackup = nullptr, std::vector<RecordPrint>* prints = nullptr);

// One try at replacing the file at `path` whole with the library, atomically; `beforeCommit` is asked last,
// before the new file takes the old one's place, and may refuse with its reason.
bool WriteLibraryFile(const QString& path, const BendTypeLibrary& library,
    const std::function<bool(QString*)>& beforeCommit = {}, QString* error = nullptr);
