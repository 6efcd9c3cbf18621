#pragma once

#include "library/bendtypelibrary.h"
#include "library/librarymerge.h"
#include "state/setuplines.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <random>
#include <unordered_map>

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

// Every `step`-th record from `first` on whose code the base holds once gets new bytes from `seed` after its
// code: the same bend type, changed.
inline void ChangeRecords(BendTypeLibrary& library, const BendTypeLibrary& base, int first, int step, unsigned seed)
{
    std::unordered_map<quint64, int> held;
    for (int i = 1; i <= base.count(); ++i)
        ++held[CodeKey(base[i])];
    std::mt19937 random(seed);
    for (int i = first; i <= library.count(); i += step) {
        const quint64 code = CodeKey(base[i]);
        if (code == 0 || held[code] != 1)
            continue;
        BendTypeRecord::Bytes& bytes = library[i].bytes();
        for (std::size_t k = 3; k < bytes.size(); ++k)
            bytes[k] = static_cast<char>(random() & 0xFF);
    }
}

// A save as the editor makes it: what it last read of the file, what the file holds when the save starts,
// what the editor holds, and what the save leaves in the file.
struct LibrarySave {
    bool known = true;
    bool fileThere = true;
    BendTypeLibrary base;
    BendTypeLibrary file;
    BendTypeLibrary mine;
    BendTypeLibrary merged;
};

// "over-old": the file as last read, the editor's library longer and different in every record;
// "first": no file yet; "changed-elsewhere": another workstation changed a few other bend types since, so
// that its records are put over the editor's in place.
inline LibrarySave LibraryCase(const QString& name)
{
    LibrarySave c;
    if (name == QStringLiteral("over-old")) {
        c.base = c.file = Library(kLibraryRecords, 1);
        c.mine = c.merged = Library(kLibraryRecords + 37, 2);
    } else if (name == QStringLiteral("first")) {
        c.fileThere = false;
        c.mine = c.merged = Library(kLibraryRecords, 3);
    } else if (name == QStringLiteral("changed-elsewhere")) {
        c.base = Library(kLibraryRecords, 1);
        c.file = c.mine = c.base;
        ChangeRecords(c.file, c.base, 1, 997, 4);
        ChangeRecords(c.mine, c.base, 500, 997, 2);
        c.merged = c.mine;
        ChangeRecords(c.merged, c.base, 1, 997, 4);
    } else {
        c.known = false;
    }
    return c;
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
