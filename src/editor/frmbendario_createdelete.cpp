// Creating and deleting bend types.
#include "editor/frmbendario.h"

void frmBendario::cmdCreateandeditnew_Click() { }

void frmBendario::cmdDeletebendtype_Click() { }
