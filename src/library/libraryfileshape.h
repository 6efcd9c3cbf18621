#pragma once

#include "library/bendtyperecord.h"

#include <QString>

#include <algorithm>

// A library file larger than this is refused rather than read into memory.
inline constexpr int kMaxLibraryRecords = 1'000'000;

// How a library file's bytes are read as records, for every reader of the file: records of
// BendTypeRecord::kSize bytes back to back; bytes after the last whole record are ignored (and gone after
// the next save); a file of 1 to kSize - 1 bytes is the start of one record, the rest of it zero.
struct LibraryFileShape {
    static constexpr qint64 kRecordSize = BendTypeRecord::kSize;
    // The largest file read: kMaxLibraryRecords whole records and a few trailing bytes.
    static constexpr qint64 kMaxBytes = static_cast<qint64>(kMaxLibraryRecords) * kRecordSize + (kRecordSize - 1);

    constexpr explicit LibraryFileShape(qint64 size)
        : bytes(std::max<qint64>(size, 0))
        , wholeRecords(bytes / kRecordSize)
        , trailingBytes(bytes - wholeRecords * kRecordSize)
    {
    }

    qint64 bytes;
    qint64 wholeRecords;
    // After the last whole record: all the bytes of a short file.
    qint64 trailingBytes;

    constexpr bool tooLarge() const { return bytes > kMaxBytes; }
    // 1 to kSize - 1 bytes: they fill the start of record 1.
    constexpr bool shortFile() const { return wholeRecords == 0 && bytes > 0; }
    // The records read from the file: the whole ones, or the one a short file starts; none for no bytes.
    constexpr qint64 records() const { return shortFile() ? 1 : wholeRecords; }
    // The records of the library read from it: an empty file gives one blank record, as the editor writes
    // an empty library.
    constexpr qint64 libraryRecords() const { return std::max<qint64>(records(), 1); }
    // The bytes that go into records: the whole records, or all of a short file.
    constexpr qint64 usedBytes() const { return shortFile() ? bytes : wholeRecords * kRecordSize; }
};

// "it is too large for a bend type library (...)": what every reader of a library says of a file over the cap.
QString LibraryTooLargeText(qint64 bytes);
