#pragma once

#include "cli/cli.h"

#include <QFile>

#include <memory>
#include <utility>
#include <vector>

// Reads a library file record by record, in blocks, as the editor reads it: whole records, or for 1 to 830
// bytes one record that they start, the rest zero; bytes after the last whole record are counted, not
// read as a record. Only a block is held at a time, whatever the library's size. FILE "-" is standard
// input. Every failure ends the command with kExitUnreadable.
class LibraryReader {
public:
    enum class Empty {
        NoRecord, // an empty file gives no record
        BlankRecord, // an empty file gives one all-zero record, as the editor shows it
    };
    explicit LibraryReader(const CliPath& path, Empty empty = Empty::NoRecord);
    ~LibraryReader();
    LibraryReader(const LibraryReader&) = delete;
    LibraryReader& operator=(const LibraryReader&) = delete;

    // The next record's 831 bytes, valid until the next call; null after the last.
    const char* next();
    // The number of the record `next` gave last, from 1.
    int record() const { return m_record; }

    // Known once `next` has given null.
    qint64 bytes() const { return m_bytes; }
    qint64 trailingBytes() const { return m_trailing; }
    // 1 to 830 bytes: the start of record 1.
    bool shortFile() const { return m_bytes > 0 && m_bytes < BendTypeRecord::kSize; }

    // In place of `next`, for a reader not yet read from: every record whose code has the key, with its number,
    // in file order. A large plain file is mapped once and searched in parts side by side: the page faults
    // of the mapping, more than the bytes looked at, take the time.
    std::vector<std::pair<int, BendTypeRecord>> recordsWithKey(TypeNameKey key);

    // The library as messages name it: the path given, or "standard input".
    QString shown() const;
    const CliPath& path() const { return m_path; }

private:
    bool fill();
    bool mapNext();
    void unmap();
    [[noreturn]] void fail(const QString& reason) const;

    CliPath m_path;
    Empty m_empty;
    QFile m_file;
    std::unique_ptr<char[]> m_block;
    // A plain file is mapped a window at a time, each released before the next: no copy, and no more of
    // it resident than a window.
    bool m_mapped = false;
    qint64 m_size = 0; // of the mapped file
    qint64 m_mapAt = 0; // file offset of the next window
    void* m_map = nullptr;
    qint64 m_mapLength = 0;
    const char* m_records = nullptr; // whole records of the current window
    qint64 m_recordsLeft = 0;
    qint64 m_blockBytes = 0; // bytes in the block
    qint64 m_at = 0; // the next record's offset in the block
    qint64 m_bytes = 0;
    qint64 m_trailing = 0;
    int m_record = 0;
    bool m_atEnd = false;
    bool m_done = false;
};
