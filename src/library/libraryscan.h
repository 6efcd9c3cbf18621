#pragma once

#include "library/bendtyperecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;

// What an inspection of a library file needs, found in one pass over its bytes through a small buffer:
// the file is never held whole, and codes are compared on their raw bytes by their keys (as the editor
// compares them).
struct LibraryScan {
    qint64 bytes = 0; // bytes the device held
    int wholeRecords = 0;
    qint64 trailingBytes = 0; // after the last whole record
    // Records as the editor reads them: the whole ones, or for 1 to 830 bytes one record that they start.
    int records = 0;
    // The first record's bytes (or all the bytes of a shorter file) are zero.
    bool firstRecordAllZero = true;

    // Records whose code is blank, in record order.
    std::vector<int> blankCodes;
    // Codes held by more than one record, in order of their first record; `code` is the key's text
    // (stripped and upper-cased).
    struct Duplicate {
        QString code;
        std::vector<int> records;
    };
    std::vector<Duplicate> duplicates;
    // Bend directions outside 0 to 4, in record order; `code` is the record's code as stored.
    struct BadDirection {
        int record;
        QString code;
        int element;
        qint16 value;
    };
    std::vector<BadDirection> badDirections;
};

// Reads the device from its position to its end. A device that holds more than a library may is
// refused, as the reader refuses it, with the reason in `error`.
bool ScanBendTypeLibrary(QIODevice& device, LibraryScan& scan, QString* error = nullptr);
