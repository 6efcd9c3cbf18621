#include "recordfindings.h"

#include "editor/bendtyperecord.h"
#include "editor/editingsheet.h"
#include "util/text.h"

QList<FormulaLineValue> FormulaValuesOfRecord(const BendTypeRecord& record)
{
    QList<FormulaLineValue> values;
    const char* bytes = record.bytes().data();
    for (const SheetLineRun& run : kSheetLineRuns) {
        if (run.storedWidth == 0 || run.lastLine > FormulaLines::kLastChecked)
            continue;
        const BendFieldLayout& layout = LayoutOf(run.field);
        for (int line = run.firstLine; line <= run.lastLine; ++line) {
            const int element = run.firstElement + line - run.firstLine;
            const char* field = bytes + layout.offset + (element - 1) * layout.width;
            // Most elements of most records are empty: skip them before any decoding.
            bool empty = true;
            for (int i = 0; i < layout.width && empty; ++i)
                empty = field[i] == ' ' || field[i] == '\0';
            if (empty)
                continue;
            values.append({line, TrimAll(record.text(run.field, element)), run.storedWidth});
        }
    }
    return values;
}

QList<FormulaLineValue> FormulaValuesOfSheet(const EditingSheet& sheet)
{
    QList<FormulaLineValue> values;
    for (int line = 1; line <= FormulaLines::kLastChecked; ++line) {
        const std::optional<SheetLineField> field = SheetFieldForLine(line);
        if (!field || field->storedWidth == 0)
            continue;
        const QString value = TrimAll(sheet.value(line));
        if (!value.isEmpty())
            values.append({line, value, field->storedWidth});
    }
    return values;
}
