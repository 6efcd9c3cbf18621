// Importing another library file and copying the library to a floppy.
#include "editor/frmbendario.h"

void frmBendario::cmdImportandmergebendtypefile_Click() { }

void frmBendario::cmdCopytofloppy_Click() { }
