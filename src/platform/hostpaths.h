#pragma once

#include <QString>
#include <QStringList>

// The program's paths are Windows path texts ("C:\KORDEX\SYSTEM\PARMS.TXT"). Only where a file is touched
// is such a text turned into a host path. On Windows the text is the path; elsewhere a drives folder holds
// one entry per drive letter (a folder or a link to one), as a Wine prefix's dosdevices do.
namespace HostPaths {

// The drives folder: $KORDEX_DRIVES when set, else $XDG_DATA_HOME/kordex/drives.
QString drivesFolder();
// Set once by main or by a test fixture; an empty text goes back to the environment's choice. A worker
// thread (the daily backup's) reads it: it must not change while one may be running.
void setDrivesFolder(const QString& folder);

// Host path for a Windows path text. Components are matched against existing entries without regard to
// case (an exact match first); a component that does not exist keeps the case given. Empty, with the reason
// in `refusal`, for a path that must not be touched: one whose folder lies, through a link below the
// drive's own folder, outside the drives; and one that names no drive while the current folder lies on
// none (only a bare file name, the work file's, is then taken from the current folder).
QString toHost(const QString& windowsPath, QString* refusal = nullptr);

// The path names a drive or share, or is taken from a current folder that lies on one: a drive value
// without a letter (KORDEXX) is valid only then.
bool namesADrive(const QString& windowsPath);

// Windows path text for a host path inside the drives folder ("D:\KORDEX"); other paths come back unchanged.
QString fromHost(const QString& hostPath);

// The drive letters that exist, upper case, in order ("C", "D").
QStringList existingDrives();

// The drive of the process's current folder as "C:"; C: when it lies on no drive.
QString currentDrive();

// The process's current folder as a Windows path text.
QString currentFolder();

// The folders a path may reach through a link: the drives folder, and each drive and share as it really
// lies (canonical), since drive entries are commonly links to somewhere else.
QStringList realDriveRoots();
// `path` is `folder` or lies below it; both host paths.
bool isWithin(const QString& path, const QString& folder);

} // namespace HostPaths
