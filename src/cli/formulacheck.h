#pragma once

#include "formula/formulasyntax.h"

#include <QJsonArray>
#include <QList>
#include <QString>

class QIODevice;
class QTextStream;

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

// Every finding of every record of the library on the device, read from its start as the editor reads it.
// Chunks of records are checked on several threads; what they find comes back in record order. A device
// that cannot be read fails with its reason in `error`.
bool CheckLibraryFormulas(QIODevice& device, LibraryFindings& result, QString* error = nullptr);

// "CODE line L col C: error|warning: message"
QString FindingText(const LibraryFinding& f);
QJsonArray FindingsJson(const QList<LibraryFinding>& findings);
