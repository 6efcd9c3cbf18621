// The input is a Windows path text (UTF-8), as a setup line, the pointer file or a typed answer gives it.
// Whatever it says, its host path lies within a drive or a share, or there is none; the file tests never
// reach beside the drives folder.

#include "fuzzsupport.h"
#include "platform/hostpaths.h"
#include "util/files.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzArea& area = FuzzArea::get();
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString host = HostPaths::toHost(path);
    if (!host.isEmpty())
        FUZZ_CHECK(area.isWithinADrive(host));

    // Raw and device paths name no file here.
    const auto sep = [&](qsizetype i) { return i < path.size() && (path[i] == u'\\' || path[i] == u'/'); };
    if (sep(0) && sep(1) && path.size() >= 3 && (path[2] == u'?' || path[2] == u'.') && (path.size() == 3 || sep(3)))
        FUZZ_CHECK(host.isEmpty());

    // The same path on another drive letter lands on that drive.
    if (!host.isEmpty() && path.size() >= 2 && path[1] == u':') {
        const QString onD = HostPaths::toHost(QStringLiteral("D") + path.mid(1));
        FUZZ_CHECK(onD.startsWith(area.drives() + QStringLiteral("/d")));
    }

    FileExists(path);
    FolderExists(path);
    QString error;
    WriteTarget(path, &error);
    area.checkOutsideUntouched();
    return 0;
}
