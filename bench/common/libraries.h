#pragma once

// Library files for the benchmarks: `records` bend types of distinct codes, each filled like a real one.

#include "library/bendtypelibrary.h"

#include <QFile>
#include <QString>

#include <cstdio>

namespace BenchLibraries {

// Three characters each from the 63 printable ones without small letters: distinct as the editor
// compares codes, for up to 250,047 records.
inline QString DistinctCode(int i)
{
    QString code;
    for (int k = 0; k < 3; ++k) {
        code += QChar(char16_t(0x21 + i % 63));
        i /= 63;
    }
    return code;
}

inline BendTypeLibrary Make(int records)
{
    BendTypeLibrary library(records);
    for (int i = 1; i <= records; ++i) {
        library[i].setTypeName(DistinctCode(i));
        library[i].setHeavyLight(QStringLiteral("H"));
        library[i].setDimLetters(QStringLiteral("BCDEFG"));
        library[i].setLengthFormula(QStringLiteral("A+2*PI*R+G"));
        library[i].setBendDeduct(1, QStringLiteral("AB=90*(PI/180)"));
        library[i].setBendDirection(1, 2);
    }
    return library;
}

inline void Write(const QString& hostPath, int records)
{
    const BendTypeLibrary library = Make(records);
    QFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(library.data(), library.byteSize()) != library.byteSize()) {
        std::fprintf(stderr, "cannot write the benchmark library %s\n", qPrintable(hostPath));
        std::abort();
    }
}

} // namespace BenchLibraries
