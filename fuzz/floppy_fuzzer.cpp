// The input is the answer typed for the floppy drive letter (UTF-8). The drive and the copy's target are
// made as the copy command makes them, and the library is copied there: a copy lands on the root of a
// drive as "<letter>:BENDARIO.DAT" or is not made, and never beside the drives folder.

#include "editor/librarycommands.h"
#include "fuzzsupport.h"
#include "platform/hostpaths.h"
#include "util/files.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzArea& area = FuzzArea::get();
    static const bool made = [&] {
        FuzzArea::write(area.drives() + QStringLiteral("/c/KORDEX/DATA/BENDING/BENDARIO.DAT"), QByteArray(831, 'x'));
        return true;
    }();
    (void)made;
    const QString source = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");

    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString drive = LibraryCommands::FloppyDrive(answer);
    FUZZ_CHECK(!drive.contains(u':'));
    if (SameText(drive, QStringLiteral("C")))
        return 0;
    const QString target = LibraryCommands::FloppyTarget(drive, source);
    if (target.isEmpty())
        return 0;
    FUZZ_CHECK(target.size() == 14 && target[1] == u':' && target.mid(2) == u"BENDARIO.DAT");
    const QString host = HostPaths::toHost(target);
    FUZZ_CHECK(host == area.drives() + u'/' + target[0].toLower() + QStringLiteral("/BENDARIO.DAT"));

    QString error;
    const bool copied = CopyFileReplacing(source, target, &error);
    // A drive that exists takes the copy; one that does not is reported.
    const bool driveExists = QFileInfo(area.drives() + u'/' + target[0].toLower()).isDir();
    FUZZ_CHECK(copied == driveExists);
    FUZZ_CHECK(copied || !error.isEmpty());
    area.checkOutsideUntouched();
    return 0;
}
