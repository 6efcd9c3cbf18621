// Undo and redo of grid edits: the session puts the sheet and the records back as they were, and the grid
// shows the sheet again.
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

void frmBendario::undoEdit()
{
    if (const std::optional<int> row = m_session.undo()) {
        btxtogrid();
        vaSpread1->setActiveCell(2, *row);
    }
}

void frmBendario::redoEdit()
{
    if (const std::optional<int> row = m_session.redo()) {
        btxtogrid();
        vaSpread1->setActiveCell(2, *row);
    }
}
