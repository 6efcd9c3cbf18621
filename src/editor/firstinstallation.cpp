/*
 * Detects a start without a drive C:, words the question about it and builds a minimal
 * installation. The checks look at the host folder that holds the drives, while the suite's own
 * folders and files are addressed by C: paths, so the host folder for C: is made first. Building
 * stops at the first failure and leaves in place what it has made.
 */
#include "editor/firstinstallation.h"

#include "library/bendtypelibrary.h"
#include "platform/hostpaths.h"
#include "setup/setupstore.h"
#include "state/setuplines.h"
#include "util/files.h"
#include "util/text.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace FirstInstallation {

namespace {

const QString kLibrary = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
const QString kSheet = QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.TXT");

bool folderThere()
{
    // A plain file of that name counts as missing, since only a folder can hold the drives.
    return QFileInfo(HostPaths::drivesFolder()).isDir();
}

} // namespace

bool Needed()
{
#ifdef Q_OS_WIN
    return false;
#else
    return !folderThere() || !HostPaths::existingDrives().contains(QStringLiteral("C"));
#endif
}

QString Question()
{
    const QString folder = QDir::toNativeSeparators(HostPaths::drivesFolder());
    const QString what = folderThere()
        ? QStringLiteral("The drives folder %1 holds no drive C:, so there is no KORDEX installation to open.")
              .arg(folder)
        : QStringLiteral("The drives folder %1 does not exist, so there is no KORDEX installation to open.")
              .arg(folder);
    return what + kCrLf + kCrLf
        + QStringLiteral("Each drive of the suite is a folder in the drives folder: drive C: is its folder c. The "
                         "drives folder is the folder that the variable KORDEX_DRIVES names, or "
                         "~/.local/share/kordex/drives when that variable is not set.")
        + kCrLf + kCrLf
        + QStringLiteral("Yes: make drive C: there, with the suite's folders, a setup sheet that names C: as the "
                         "system and data drive, and an empty bend type library.")
        + kCrLf
        + QStringLiteral("No: close Bendario, so that you can set KORDEX_DRIVES to the drives folder of your "
                         "installation and start it again.");
}

bool Make(QString* error)
{
    const QString c = HostPaths::drivesFolder() + QStringLiteral("/c");
    // mkpath makes missing parents too, so this also creates the drives folder, and it succeeds
    // when the folder is there already.
    if (!QDir().mkpath(c)) {
        if (error)
            *error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(c));
        return false;
    }
    for (const QString& folder : {QStringLiteral("C:\\KORDEX\\SYSTEM"), QStringLiteral("C:\\KORDEX\\DATA\\BENDING"),
             QStringLiteral("C:\\KORDEX\\DATA\\bendtype")}) {
        MakeFolder(folder);
        // Success is judged by whether the folder exists afterwards, so one that was there before
        // passes.
        if (!FolderExists(folder)) {
            if (error)
                *error = QStringLiteral("The folder %1 could not be made.")
                             .arg(QDir::toNativeSeparators(HostPaths::toHost(folder)));
            return false;
        }
    }
    if (!FileExists(kSheet)) {
        SetupLines lines;
        // The prompt is padded to its full width so that the drive starts right after the prompt
        // column.
        lines.setLine(1, QStringLiteral("System drive").leftJustified(SetupLines::PromptWidth) + QStringLiteral("C:"));
        lines.setLine(2, QStringLiteral("Data drive").leftJustified(SetupLines::PromptWidth) + QStringLiteral("C:"));
        if (!SaveAtomically(kSheet, SetupSheetBytes(lines), error))
            return false;
    }
    if (!FileExists(kLibrary)) {
        // What the editor writes for a library without bend types: its one blank record.
        QBuffer empty;
        empty.open(QIODevice::WriteOnly);
        // The library is built in memory first, so a failure while writing its record leaves no
        // file that a later call would find and keep.
        if (!WriteBendTypeLibrary(empty, BendTypeLibrary(1), error) || !SaveAtomically(kLibrary, empty.data(), error))
            return false;
    }
    return true;
}

} // namespace FirstInstallation
