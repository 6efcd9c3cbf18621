// The input's first byte is the grid row, the rest an entry typed into it (UTF-8, as a keyboard or a
// paste may deliver any text).

#include "editor/cellformat.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int row = data[0];
    const QString entry = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString cell = FormatCellText(row, entry);
    // What the cell shows and the sheet stores: never empty, never more than the cell's 40 characters.
    FUZZ_CHECK(cell.size() >= 1 && cell.size() <= 40);
    // Entering what was stored stores it unchanged; a value that fitted still fits.
    const TidiedEntry again = TidyEntry(row, cell);
    FUZZ_CHECK(again.text == cell);
    FUZZ_CHECK(!TidyEntry(row, entry).dropped.isEmpty() || again.dropped.isEmpty());
    const LineEntry line = EnterOnLine(row, entry);
    FUZZ_CHECK(line.cell.size() <= 40);
    return 0;
}
