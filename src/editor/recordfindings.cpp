#include "recordfindings.h"

#include "editor/editingsheet.h"
#include "library/bendtyperecord.h"
#include "util/codepage.h"
#include "util/text.h"

#include <QVarLengthArray>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

bool IsPadByte(char c)
{
    return c == ' ' || c == '\0';
}

// Eight bytes at a time: a byte is a blank or a NUL exactly when it is 0 once its 0x20 bit is cleared.
bool AllPad(const char* bytes, int size)
{
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0xDFDFDFDFDFDFDFDFull)
            return false;
    }
    for (; i < size; ++i)
        if (!IsPadByte(bytes[i]))
            return false;
    return true;
}

// Calls `take(line, element bytes, width stored)` for each text element the checker reads that holds more
// than blanks and NULs, with those stripped from both ends.
template <typename Take> void ForEachFormulaElement(const BendTypeRecord& record, Take take)
{
    const char* bytes = record.bytes().data();
    for (const SheetLineRun& run : kSheetLineRuns) {
        if (run.storedWidth == 0 || run.lastLine > FormulaLines::kLastChecked)
            continue;
        const BendFieldLayout& layout = LayoutOf(run.field);
        for (int line = run.firstLine; line <= run.lastLine; ++line) {
            const int element = run.firstElement + line - run.firstLine;
            const char* field = bytes + layout.offset + (element - 1) * layout.width;
            if (AllPad(field, layout.width))
                continue;
            int start = 0;
            int end = layout.width;
            while (start < end && IsPadByte(field[start]))
                ++start;
            while (end > start && IsPadByte(field[end - 1]))
                --end;
            if (start < end)
                take(line, field + start, end - start, run.storedWidth);
        }
    }
}

const std::array<char16_t, 256>& Windows1252Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char, 256> bytes{};
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<char>(i);
        const QString text = DecodeWindows1252(QByteArrayView(bytes.data(), 256));
        std::array<char16_t, 256> out{};
        for (int i = 0; i < 256; ++i)
            out[i] = i < text.size() ? text[i].unicode() : u'?';
        return out;
    }();
    return table;
}

} // namespace

QList<FormulaFinding> CheckRecordFormulas(const BendTypeRecord& record)
{
    const std::array<char16_t, 256>& decode = Windows1252Table();
    std::array<char16_t, BendTypeRecord::kSize> text;
    QVarLengthArray<FormulaLineView, 64> views;
    int used = 0;
    ForEachFormulaElement(record, [&](int line, const char* bytes, int size, int width) {
        char16_t* out = text.data() + used;
        for (int i = 0; i < size; ++i)
            out[i] = decode[static_cast<unsigned char>(bytes[i])];
        views.push_back({line, QStringView(out, size), width});
        used += size;
    });
    if (views.isEmpty())
        return {};
    return CheckBendTypeFormulas(views.data(), views.size());
}

QList<FormulaLineValue> FormulaValuesOfRecord(const BendTypeRecord& record)
{
    QList<FormulaLineValue> values;
    ForEachFormulaElement(record, [&](int line, const char* bytes, int size, int width) {
        values.append({line, DecodeWindows1252(QByteArrayView(bytes, size)), width});
    });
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
