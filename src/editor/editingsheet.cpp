/*
 * Moves values between a bend type's records and a fixed page of text, with the run table deciding
 * which line shows which field element. Loading resets the page, writes the prompts, then lays the
 * record values over the blanks; saving reads each value part back and cuts it to the field's
 * stored width. Both directions use the same line lookup and skip lines without a field, so a
 * changed run moves its field for both.
 */
#include "editor/editingsheet.h"

#include "library/bendtypelibrary.h"
#include "util/codepage.h"
#include "util/numeric.h"
#include "util/text.h"

#include <algorithm>

namespace {

const SheetLineRun* runForLine(int line)
{
    for (const SheetLineRun& run : kSheetLineRuns) {
        if (line >= run.firstLine && line <= run.lastLine)
            return &run;
    }
    return nullptr;
}

// A value as the record receives it and as the sheet shows it: upper case, NULs and blanks stripped.
QString tidy(const QString& text)
{
    return TrimAll(UpperCase1252(text));
}

} // namespace

std::optional<SheetLineField> SheetFieldForLine(int line)
{
    const SheetLineRun* run = runForLine(line);
    if (!run)
        return std::nullopt;
    return SheetLineField{run->field, run->firstElement + (line - run->firstLine), run->storedWidth};
}

int SheetLineForField(BendField field, int element)
{
    for (const SheetLineRun& run : kSheetLineRuns) {
        const int last = run.firstElement + (run.lastLine - run.firstLine);
        if (run.field == field && element >= run.firstElement && element <= last)
            return run.firstLine + (element - run.firstElement);
    }
    return 0;
}

QString SheetPrompt(int line)
{
    const SheetLineRun* run = runForLine(line);
    if (!run)
        return QString();
    QString prompt = QString::fromUtf16(run->prompt);
    if (run->numbered)
        prompt += QString::number(run->firstElement + (line - run->firstLine));
    return prompt.left(EditingSheet::kPartWidth);
}

EditingSheet::EditingSheet()
{
    clear();
}

QString EditingSheet::line(int n) const
{
    if (n < 1 || n > kLines)
        return QString();
    return m_lines[static_cast<std::size_t>(n - 1)];
}

QString EditingSheet::prompt(int n) const
{
    return line(n).left(kPartWidth);
}

QString EditingSheet::value(int n) const
{
    return line(n).mid(kValueColumn - 1);
}

void EditingSheet::writeAt(int n, int column, const QString& text)
{
    if (n < 1 || n > kLines)
        return;
    QString& l = m_lines[static_cast<std::size_t>(n - 1)];
    const qsizetype from = column - 1;
    // From column 41 at most 40 characters fit; the rest of a longer text is cut. Replacing
    // exactly as many characters as are written keeps the line at 80, which the fixed columns rely
    // on.
    const qsizetype count = std::min<qsizetype>(text.size(), kWidth - from);
    l.replace(from, count, text.left(count));
}

void EditingSheet::writePrompt(int n, const QString& text)
{
    writeAt(n, 1, text);
}

void EditingSheet::writeValue(int n, const QString& text)
{
    writeAt(n, kValueColumn, text);
}

void EditingSheet::setValue(int n, const QString& text)
{
    // Without the blanks, writing AB over XYZ would leave ABZ.
    writeValue(n, QString(kPartWidth, u' '));
    writeValue(n, text);
}

void EditingSheet::clearValues()
{
    for (int n = 1; n <= kLines; ++n)
        writeValue(n, QString(kPartWidth, u' '));
}

void EditingSheet::clear()
{
    m_lines.fill(QString(kWidth, u' '));
}

void EditingSheet::setprompts()
{
    for (const SheetLineRun& run : kSheetLineRuns) {
        for (int n = run.firstLine; n <= run.lastLine; ++n)
            writePrompt(n, SheetPrompt(n));
    }
}

void EditingSheet::savearraytobtx(const BendTypeLibrary& library, const QString& currentBendType)
{
    clear();
    setprompts();
    if (IsBlank(currentBendType))
        return;
    // Every record with the code, not only the first: a later one is written over an earlier one, so the
    // end of a longer earlier value stays visible after a shorter later one.
    for (const int i : library.recordsWithCode(currentBendType)) {
        const BendTypeRecord& record = library[i];
        for (int n = 1; n <= kLines; ++n) {
            const std::optional<SheetLineField> f = SheetFieldForLine(n);
            if (!f)
                continue;
            if (f->field == BendField::BendDirections) {
                const qint16 direction = record.bendDirection(f->element);
                // Any other number writes nothing, so a digit from an earlier record stays on the
                // line.
                if (direction >= 1 && direction <= 4)
                    writeValue(n, QString::number(direction));
            } else {
                writeValue(n, tidy(record.text(f->field, f->element)));
            }
        }
    }
}

void EditingSheet::savebtxtoarray(BendTypeLibrary& library, const QString& currentBendType) const
{
    if (IsBlank(currentBendType))
        return;
    // Records sharing the code all receive the same values, so differences between them in the
    // sheet's fields are lost.
    for (const int i : library.recordsWithCode(currentBendType)) {
        BendTypeRecord& record = library.recordKeepingCode(i);
        for (int n = 1; n <= kLines; ++n) {
            const std::optional<SheetLineField> f = SheetFieldForLine(n);
            if (!f)
                continue;
            const QString v = tidy(value(n));
            if (f->field == BendField::BendDirections) {
                const qint16 direction = ValInt(LeftText(v, 9));
                // An out-of-range number becomes 0, which loading does not write to the sheet.
                record.setBendDirection(f->element, direction >= 1 && direction <= 4 ? direction : 0);
            } else {
                record.setText(f->field, f->element, LeftText(v, f->storedWidth));
            }
        }
    }
}
