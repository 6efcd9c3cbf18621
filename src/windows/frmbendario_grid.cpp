// Editing in the grid: every finished entry goes to the session, which tidies it, checks it by its line's
// rule and stores it; the grid shows what was stored and the boxes tell what the rule said.
#include "state/program.h"
#include "util/soundcue.h"
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

QString frmBendario::zcelltext(int row, int col) const
{
    if (row < 1 || col < 1)
        return QString();
    return vaSpread1->text(col, row);
}

void frmBendario::tell(const QList<EntryNotice>& notices)
{
    for (const EntryNotice& notice : notices) {
        if (notice.cue == EntryNotice::Cue::Alert)
            alert();
        else
            m_program.dialogs.beep();
        m_program.dialogs.message(notice.text, notice.title);
    }
}

void frmBendario::vaSpread1_Change(int col, int row)
{
    vaSpread1->setActiveCell(col, row);
    m_program.pointer.setBusy(true);
    const LibraryEditSession::EntryOutcome entry = m_session.applyEntry(row, zcelltext(row, col));
    m_program.pointer.setBusy(false);
    vaSpread1->setText(col, row, entry.cell);
    tell(entry.notices);
    if (entry.otherLinesChanged)
        btxtogrid();
    else
        showFindings();
}
