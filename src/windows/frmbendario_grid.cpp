// Editing in the grid: every finished entry is tidied, checked by its row's rule, then copied grid to
// sheet to record.
#include "editor/cellformat.h"
#include "state/program.h"
#include "util/soundcue.h"
#include "util/text.h"
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

namespace {

constexpr int kLengthFormulaRow = 3;
constexpr int kLengthFormulaWidth = 20;

} // namespace

QString frmBendario::zcelltext(int row, int col) const
{
    if (row < 1 || col < 1)
        return QString();
    return vaSpread1->text(col, row);
}

void frmBendario::vaspread1formatcell(int col, int row, const QString& text)
{
    vaSpread1->setActiveCell(col, row);
    vaSpread1->setText(col, row, FormatCellText(row, text));
}

void frmBendario::vaSpread1_Change(int col, int row)
{
    vaSpread1->setActiveCell(col, row);
    const LineEntry entry = EnterOnLine(row, zcelltext(row, col));
    vaSpread1->setText(col, row, entry.cell);
    for (const EntryNotice& notice : entry.notices) {
        if (notice.cue == EntryNotice::Cue::Alert)
            PlayCue(Cue::Alert, m_program.settings.cueFiles(), m_program.sound);
        else
            m_program.dialogs.beep();
        m_program.dialogs.message(notice.text, notice.title);
    }
    gridtodata();
    m_sheet.savebtxtoarray(m_library, m_currentBendType);
    recordEditStep(col, row);
}

void frmBendario::gridtodata()
{
    m_program.pointer.setBusy(true);
    for (int i = 1; i <= vaSpread1->maxRows(); ++i) {
        const QString text = TrimAll(zcelltext(i, 2));
        if (i == kLengthFormulaRow && text.size() > kLengthFormulaWidth) {
            m_sheet.setValue(kLengthFormulaRow, text.left(kLengthFormulaWidth));
            m_sheet.setValue(kLengthFormulaRow + 1, text.mid(kLengthFormulaWidth));
            btxtogrid();
            ++i; // the grid's row 4 was just written from the split
            continue;
        }
        m_sheet.setValue(i, text);
    }
    m_program.pointer.setBusy(false);
}
