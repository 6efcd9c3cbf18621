// The input is one bend type's values, separated by line feeds: each value's first byte is its sheet line
// (taken modulo 60), its second the width its field stores (modulo 41), the rest its text (UTF-8).

#include "formula/formulacheck.h"
#include "fuzzsupport.h"

#include <map>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = FuzzBytes(data, size);
    QList<FormulaLineValue> values;
    std::map<int, QString> lastText; // a later value of a line takes the place of an earlier one
    for (const QByteArray& piece : input.split('\n')) {
        if (piece.size() < 2)
            continue;
        const int line = static_cast<unsigned char>(piece[0]) % 60;
        const int width = static_cast<unsigned char>(piece[1]) % 41;
        const QString text = QString::fromUtf8(piece.mid(2));
        values.append({line, text, width});
        lastText[line] = text;
    }
    const QList<FormulaFinding> findings = CheckBendTypeFormulas(values);
    int previousLine = 0;
    int previousColumn = 0;
    for (const FormulaFinding& f : findings) {
        // Every finding points into the text of a line that was given, and they come in order.
        const auto it = lastText.find(f.line);
        FUZZ_CHECK(it != lastText.end());
        FUZZ_CHECK(f.column >= 1 && f.column <= it->second.size());
        FUZZ_CHECK(!f.message.isEmpty());
        FUZZ_CHECK(f.line > previousLine || (f.line == previousLine && f.column >= previousColumn));
        previousLine = f.line;
        previousColumn = f.column;
    }
    return 0;
}
