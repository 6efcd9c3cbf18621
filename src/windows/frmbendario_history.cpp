// Undo and redo of grid edits. A step holds exactly what one finished edit changed, so that undoing it
// restores the texts as they were rather than tidying them up again: the tidy-up of an entry does not
// give the same text when run on its own result.
#include "state/program.h"
#include "util/text.h"
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

namespace {

// Enough for a long session on one bend type; the oldest steps go first.
constexpr size_t kMostSteps = 1000;

} // namespace

frmBendario::EditState frmBendario::captureEditState() const
{
    EditState state;
    const int cols = vaSpread1->maxCols();
    const int rows = vaSpread1->maxRows();
    state.cells.reserve(cols * rows);
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= cols; ++col)
            state.cells << vaSpread1->text(col, row);
    }
    state.lines.reserve(EditingSheet::kLines);
    for (int n = 1; n <= EditingSheet::kLines; ++n)
        state.lines << m_sheet.line(n);
    for (int index : m_editedRecords)
        state.records << (index <= m_library.count() ? m_library[index] : BendTypeRecord());
    return state;
}

void frmBendario::resetEditHistory()
{
    m_undo.clear();
    m_redo.clear();
    m_editedRecords.clear();
    if (!IsBlank(m_currentBendType)) {
        for (const int i : m_library.recordsWithCode(m_currentBendType))
            m_editedRecords << i;
    }
    m_editState = captureEditState();
}

void frmBendario::recordEditStep(int col, int row)
{
    EditState now = captureEditState();
    EditStep step;
    step.col = col;
    step.row = row;
    const int cols = vaSpread1->maxCols();
    for (qsizetype i = 0; i < now.cells.size() && i < m_editState.cells.size(); ++i) {
        if (now.cells[i] != m_editState.cells[i])
            step.cells.append({int(i % cols) + 1, int(i / cols) + 1, m_editState.cells[i], now.cells[i]});
    }
    for (qsizetype i = 0; i < now.lines.size() && i < m_editState.lines.size(); ++i) {
        if (now.lines[i] != m_editState.lines[i])
            step.lines.append({int(i) + 1, m_editState.lines[i], now.lines[i]});
    }
    for (qsizetype i = 0; i < now.records.size() && i < m_editState.records.size(); ++i) {
        if (!(now.records[i] == m_editState.records[i]))
            step.records.append({m_editedRecords[i], m_editState.records[i], now.records[i]});
    }
    m_editState = std::move(now);
    if (step.cells.isEmpty() && step.lines.isEmpty() && step.records.isEmpty())
        return;
    m_undo.push_back(std::move(step));
    if (m_undo.size() > kMostSteps)
        m_undo.pop_front();
    m_redo.clear();
}

void frmBendario::applyEditStep(const EditStep& step, bool forward)
{
    // The program's own writes: the grid raises no change for them, so nothing is tidied or checked again.
    for (const EditStep::Cell& c : step.cells)
        vaSpread1->setText(c.col, c.row, forward ? c.after : c.before);
    for (const EditStep::Line& l : step.lines) {
        const QString& line = forward ? l.after : l.before;
        m_sheet.writePrompt(l.line, line.left(EditingSheet::kPartWidth));
        m_sheet.writeValue(l.line, line.mid(EditingSheet::kPartWidth));
    }
    for (const EditStep::Record& r : step.records) {
        if (r.index <= m_library.count())
            m_library.replace(r.index, forward ? r.after : r.before);
    }
    m_editState = captureEditState();
    vaSpread1->setActiveCell(step.col, step.row);
    showFindings();
}

void frmBendario::undoEdit()
{
    if (m_undo.empty())
        return;
    EditStep step = std::move(m_undo.back());
    m_undo.pop_back();
    applyEditStep(step, false);
    m_redo.push_back(std::move(step));
}

void frmBendario::redoEdit()
{
    if (m_redo.empty())
        return;
    EditStep step = std::move(m_redo.back());
    m_redo.pop_back();
    applyEditStep(step, true);
    m_undo.push_back(std::move(step));
}
