#pragma once

// A library as the bytes of its file and back, and another workstation's save of it, for the tests of the
// library file, the edit session and the windows above them.
#include "library/bendtypelibrary.h"
#include "library/sharedlibrary.h"
#include "tempdrives.h"

#include <QBuffer>
#include <QByteArray>

inline QByteArray bytesOf(const BendTypeLibrary& library)
{
    return QByteArray(library.data(), library.byteSize());
}

// Read as the editor reads its file.
inline BendTypeLibrary libraryOf(const QByteArray& bytes)
{
    BendTypeLibrary library;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ReadBendTypeLibrary(buffer, library);
    return library;
}

// Another editor's save at `libraryPath`: the file with its last-saver note beside it, which vouches for
// what that save deleted.
inline void savedElsewhere(TempDrives& drives, const QString& libraryPath, const BendTypeLibrary& library)
{
    drives.writeFile(libraryPath, bytesOf(library));
    drives.writeFile(SharedLibraryFile::lastSaverPath(libraryPath),
        SharedLibraryFile::lastSaverNote(QStringLiteral("DETAIL-7"), library));
}
