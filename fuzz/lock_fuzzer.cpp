// The input is what start-up finds at the lock file's name: its first byte chooses a file (holding the
// rest of the input), a link to a file beside the drives folder, a link to a missing one there, or a
// folder. Whatever a dead process or anyone else left there, this process takes the lock unless it
// cannot be made, a second holder is refused while it holds it, and nothing is written through a link.

#include "fuzzsupport.h"
#include "widgets/singleinstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzArea& area = FuzzArea::get();
    const QString folder = area.drives() + QStringLiteral("/c/run");
    const QString lockPath = folder + QStringLiteral("/bendario.lock");
    QDir(lockPath).removeRecursively();
    QFile::remove(lockPath);
    QDir().mkpath(folder);

    const int kind = data[0] % 4;
    switch (kind) {
    case 0:
        FuzzArea::write(lockPath, FuzzBytes(data + 1, size - 1));
        if (data[0] & 4)
            QFile::setPermissions(lockPath, QFileDevice::Permissions());
        break;
    case 1:
        QFile::link(area.outside() + QStringLiteral("/victim"), lockPath);
        break;
    case 2:
        QFile::link(area.outside() + QStringLiteral("/missing"), lockPath);
        break;
    case 3:
        QDir().mkpath(lockPath + QStringLiteral("/inside"));
        break;
    }

    {
        SingleInstance first(QStringLiteral("bendario"), folder);
        const SingleInstance::Outcome outcome = first.lock();
        if (kind == 3) {
            FUZZ_CHECK(outcome == SingleInstance::Outcome::CannotLock);
            FUZZ_CHECK(first.errorString().contains(folder));
        } else {
            FUZZ_CHECK(outcome == SingleInstance::Outcome::Locked);
            SingleInstance second(QStringLiteral("bendario"), folder);
            FUZZ_CHECK(second.lock() == SingleInstance::Outcome::Running);
        }
    }
    if (kind != 3) {
        SingleInstance again(QStringLiteral("bendario"), folder);
        FUZZ_CHECK(again.lock() == SingleInstance::Outcome::Locked);
    }
    area.checkOutsideUntouched();
    return 0;
}
