/*
 * Words the refusal of an oversized library, giving its size and cap.
 */
#include "library/libraryfileshape.h"

QString LibraryTooLargeText(qint64 bytes)
{
    return QStringLiteral("it is too large for a bend type library (%1 bytes, at most %2 records)")
        .arg(bytes)
        .arg(kMaxLibraryRecords);
}
