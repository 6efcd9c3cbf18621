#pragma once

#include "formula/formulasyntax.h"

#include <QByteArray>
#include <QList>
#include <QSemaphore>
#include <QString>
#include <QThreadPool>

#include <array>
#include <vector>

// A finding of one bend type of a library file.
struct LibraryFinding {
    int record = 0;
    QString code;
    FormulaFinding finding;
};

struct LibraryFindings {
    QList<LibraryFinding> findings; // in record order, then by line and column
    int errors = 0;
    int warnings = 0;
};

// Every finding of every record of a library, handed its records in file order as they are read: a block
// of records at a time is copied and checked on several threads, so that what is held stays the same
// whatever the library's size. What the threads find comes back in record order.
class LibraryFormulaCheck {
public:
    LibraryFormulaCheck();
    ~LibraryFormulaCheck();
    LibraryFormulaCheck(const LibraryFormulaCheck&) = delete;
    LibraryFormulaCheck& operator=(const LibraryFormulaCheck&) = delete;

    // The 831 bytes of record `number` (from 1, one more than the last given).
    void add(const char* record, int number);
    // Checks what is still held and gives every finding.
    LibraryFindings finish();

private:
    void startBlock();
    void collect();

    QThreadPool m_pool;
    QSemaphore m_chunksDone;
    int m_chunksStarted = 0;
    std::array<QByteArray, 2> m_blocks;
    int m_filling = 0;
    int m_held = 0;
    int m_firstHeld = 1;
    std::vector<QList<LibraryFinding>> m_found; // of the block being checked, a list per chunk
    LibraryFindings m_result;
};

// "CODE line L col C: error|warning: message"
QString FindingText(const LibraryFinding& f);
