#pragma once

#include "editor/bendtypelibrary.h"
#include "state/setuplines.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <random>

// The contents the crash tests save. Old and new differ in every record and in length, so that a file
// torn between them, or cut short, can never pass for either.
namespace SaveContent {

// About 10 MB of records whose bytes all come from `seed`.
inline constexpr int kLibraryRecords = 12'600;

inline BendTypeLibrary Library(int records, unsigned seed)
{
    BendTypeLibrary library(records);
    std::mt19937 random(seed);
    char* bytes = library.data();
    for (qint64 i = 0; i < library.byteSize(); ++i)
        bytes[i] = static_cast<char>(random() & 0xFF);
    return library;
}

inline QByteArray LibraryImage(const BendTypeLibrary& library)
{
    return QByteArray(library.data(), library.byteSize());
}

// A sheet whose line 1 names drive C (so that it is written back) and whose other values come from `seed`.
inline SetupLines Sheet(unsigned seed)
{
    SetupLines lines;
    std::mt19937 random(seed);
    lines.setLine(
        1, QStringLiteral("System drive").leftJustified(SetupLines::PromptWidth, u' ') + QStringLiteral("C:"));
    for (int k = 2; k <= SetupLines::Count; ++k) {
        QString value;
        for (int c = 0; c < 30; ++c)
            value += QChar(char16_t(u'A' + random() % 26));
        lines.setLine(k, QStringLiteral("Line %1").arg(k).leftJustified(SetupLines::PromptWidth, u' ') + value);
    }
    return lines;
}

} // namespace SaveContent
