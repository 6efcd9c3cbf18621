// The formula printout of the bend type being edited.
#include "editor/frmbendario.h"

void frmBendario::cmdPrintbendtype_Click() { }
