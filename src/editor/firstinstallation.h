#pragma once

#include <QString>

// A first start where the suite has no drive C: yet: the drives folder, or its drive C:, does not exist.
// The editor then offers to make an installation of its own there rather than start on nothing.
namespace FirstInstallation {

// True when the drives folder or its drive C: is missing; never on Windows, whose drives are the system's.
bool Needed();

// The question for the user: what is missing, the folder that stands for the drives and the variable
// that names it, and what Yes and No do.
QString Question();
inline constexpr char16_t kTitle[] = u"Bendario: No Drive C:";

// Makes drive C: with the suite's folders, a setup sheet that names C: as system and data drive, and an
// empty library. Files that are there already are left as they are. False with the reason.
bool Make(QString* error);

} // namespace FirstInstallation
