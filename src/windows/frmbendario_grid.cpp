// Editing in the grid: every finished entry is tidied, checked by its row's rule, then copied grid to
// sheet to record.
#include "editor/cellformat.h"
#include "state/program.h"
#include "util/numeric.h"
#include "util/soundcue.h"
#include "util/text.h"
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

namespace {

constexpr int kLengthFormulaRow = 3;
constexpr int kLengthFormulaWidth = 20;
constexpr int kNotAngleBasedRow = 17;
constexpr int kFirstBendDirectionRow = 58;
constexpr int kLastBendDirectionRow = 66;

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
    vaspread1formatcell(col, row, zcelltext(row, col));

    if (row == kLengthFormulaRow) {
        const QString t = TrimAll(zcelltext(row, col));
        if (t.size() > kLengthFormulaWidth) {
            m_program.dialogs.beep();
            m_program.dialogs.message(QStringLiteral("Length formula more than 20 characters.") + kCrLf + kCrLf
                    + QStringLiteral("Putting remainder of formula on line 4. "),
                QStringLiteral("Length Formula: ") + t);
        }
    }
    if (row >= kFirstBendDirectionRow && row <= kLastBendDirectionRow) {
        const QString t = TrimAll(zcelltext(row, col));
        const qint16 direction = ValInt(t);
        if (direction > 4 || direction < 0) {
            PlayCue(Cue::Alert, m_program.settings.cueFiles(), m_program.sound);
            m_program.dialogs.message(
                QStringLiteral("Valid bend directions: clockwise=1, counterclockwise=2, bend up=3, benddown=4.") + kCrLf
                    + kCrLf + QStringLiteral("You tried to enter ") + t,
                QStringLiteral("Bend Direction Invalid"));
            vaSpread1->setText(col, row, QString());
        }
    }
    if (row == kNotAngleBasedRow) {
        const QString t = TrimAll(zcelltext(row, col));
        if (t.indexOf(u'=') == 2 && t.size() > 3) {
            PlayCue(Cue::Alert, m_program.settings.cueFiles(), m_program.sound);
            m_program.dialogs.message(
                QStringLiteral("Equal sign not valid here: ") + t, QStringLiteral("Non-angle based bend deduct"));
            vaSpread1->setText(col, row, t.mid(3));
        }
    }
    gridtodata();
    m_sheet.savebtxtoarray(m_library, m_currentBendType);
    recordEditStep(col, row);
    showFindings();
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
