/*
 * Inspects a library of fixed-size records in one forward pass, keeping a key for each coded
 * record rather than the record itself. Chunks go through one buffer, and each record is checked
 * as it passes for a blank code and out-of-range directions. Duplicates can only be known at the
 * end, when the keys are sorted and equal ones lie side by side. The caller's result is assigned
 * only on success, so a failed scan leaves it as it was.
 */
#include "library/libraryscan.h"

#include "library/bendtypelibrary.h"
#include "library/libraryfileshape.h"
#include "util/codepage.h"
#include "util/files.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>

namespace {

constexpr qint64 kRecordSize = LibraryFileShape::kRecordSize;
// Whole records a read: about a megabyte, and no record split between two reads.
constexpr qint64 kChunk = kRecordSize * 1280;

// The key's top byte is the length and the characters follow from the next byte down: 0x02414200
// has length 2 and gives 0x41, 0x42, "AB".
QString keyText(TypeNameKey key)
{
    const int length = static_cast<int>(key >> 24);
    QByteArray bytes;
    for (int i = 0; i < length; ++i)
        bytes += static_cast<char>(key >> (16 - 8 * i));
    return DecodeWindows1252(bytes);
}

} // namespace

bool ScanBendTypeLibrary(QIODevice& device, LibraryScan& scan, QString* error)
{
    if (!device.isOpen() || !device.isReadable()) {
        if (error)
            *error = QStringLiteral("the file is not open for reading");
        return false;
    }
    // A sequential device can't tell its size beforehand, so for it only the running total in the
    // read loop enforces the limit.
    if (!device.isSequential()) {
        if (const qint64 size = device.size() - device.pos(); LibraryFileShape(size).tooLarge()) {
            if (error)
                *error = LibraryTooLargeText(size);
            return false;
        }
    }
    LibraryScan found;
    // (key << 32 | record) of every record whose code is not blank.
    std::vector<std::uint64_t> keys;
    if (!device.isSequential())
        keys.reserve(static_cast<std::size_t>(std::max<qint64>(device.size() - device.pos(), 0) / kRecordSize));
    QByteArray buffer(static_cast<qsizetype>(kChunk), Qt::Uninitialized);
    int record = 0;
    const auto look = [&](const char* at) {
        ++record;
        if (record == 1)
            found.firstRecordAllZero = std::all_of(at, at + kRecordSize, [](char c) { return c == 0; });
        const TypeNameKey key = TypeNameKeyOfBytes(at, 3);
        // Blank codes stay out of the keys, so several blank records are never reported as
        // duplicates of each other.
        if (IsBlankTypeNameKey(key))
            found.blankCodes.push_back(record);
        else
            keys.push_back(static_cast<std::uint64_t>(key) << 32 | static_cast<std::uint32_t>(record));
        const BendFieldLayout& directions = LayoutOf(BendField::BendDirections);
        for (int n = 0; n < directions.count; ++n) {
            const char* d = at + directions.offset + 2 * n;
            // Low byte first; without the unsigned casts a byte of 0x80 or more would sign-extend
            // over the other. FF FF gives -1 and is reported.
            const auto value = static_cast<qint16>(
                static_cast<quint16>(static_cast<unsigned char>(d[0]) | static_cast<unsigned char>(d[1]) << 8));
            if (value < 0 || value > 4)
                found.badDirections.push_back({record, DecodeWindows1252(QByteArrayView(at, 3)), n + 1, value});
        }
    };
    for (;;) {
        const qint64 got = ReadUpTo(device, buffer.data(), kChunk, error);
        if (got < 0)
            return false;
        found.bytes += got;
        if (LibraryFileShape(found.bytes).tooLarge()) {
            if (error)
                *error = LibraryTooLargeText(found.bytes);
            return false;
        }
        // A chunk is whole records, so only the last read can end within one.
        const qint64 whole = got / kRecordSize;
        for (qint64 k = 0; k < whole; ++k)
            look(buffer.constData() + k * kRecordSize);
        // A file that ends exactly on a chunk takes one more read, which returns 0 and stops here.
        if (got < kChunk)
            break;
    }
    const LibraryFileShape shape(found.bytes);
    found.wholeRecords = static_cast<int>(shape.wholeRecords);
    found.trailingBytes = shape.trailingBytes;
    // The single read left these bytes at the buffer's start; zeros complete the record, since the
    // buffer was uninitialized. An empty file is never looked at.
    if (shape.shortFile()) {
        std::fill(buffer.data() + found.bytes, buffer.data() + kRecordSize, '\0');
        look(buffer.constData());
    }
    found.records = static_cast<int>(shape.records());

    // With the record number in the low half, equal keys become neighbours and their records
    // ascend.
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t j = i + 1;
        while (j < keys.size() && keys[j] >> 32 == keys[i] >> 32)
            ++j;
        if (j - i > 1) {
            LibraryScan::Duplicate duplicate{keyText(static_cast<TypeNameKey>(keys[i] >> 32)), {}};
            for (std::size_t k = i; k < j; ++k)
                duplicate.records.push_back(static_cast<int>(static_cast<std::uint32_t>(keys[k])));
            found.duplicates.push_back(std::move(duplicate));
        }
        i = j;
    }
    // Groups arrive in key order: {3, 4} may precede {2, 5}, and this puts {2, 5} first.
    std::sort(found.duplicates.begin(), found.duplicates.end(),
        [](const LibraryScan::Duplicate& a, const LibraryScan::Duplicate& b) { return a.records[0] < b.records[0]; });
    scan = std::move(found);
    return true;
}
