// The file viewer's reader and its column split. The first four bytes are the settings (split 1, split 2,
// line width, fit height); the rest is the file, read whole from a buffer and from a pipe-like device,
// which must agree.

#include "fuzzsupport.h"
#include "print/fileviewerlayout.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    FileViewerSettings settings;
    settings.ViewSplit1 = static_cast<qint8>(data[0]);
    settings.ViewSplit2 = static_cast<qint8>(data[1]);
    settings.ViewLineWidth = static_cast<qint8>(data[2]);
    settings.ViewFitHeight = (data[3] & 1) != 0;
    QByteArray bytes = FuzzBytes(data + 4, size - 4);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const FileViewerText whole = ReadFileViewerText(buffer, QStringLiteral("fuzz.txt"));
    TrickleDevice trickle(bytes, 1 + data[3] % 7);
    const FileViewerText piecemeal = ReadFileViewerText(trickle, QStringLiteral("fuzz.txt"));
    FUZZ_CHECK(whole.status == piecemeal.status);
    FUZZ_CHECK(whole.lines == piecemeal.lines);
    FUZZ_CHECK(whole.lines.size() <= kFileViewerMaxLines);

    int columns = 1;
    for (const QString& line : whole.lines) {
        const QStringList cells = FileViewerCells(settings, line);
        FUZZ_CHECK(cells.size() >= 1 && cells.size() <= 3);
        for (const QString& cell : cells)
            FUZZ_CHECK(cell.size() <= line.size());
        columns = std::max(columns, static_cast<int>(cells.size()));
    }
    const FileViewerGridLayout layout
        = LayOutFileViewerGrid(settings, 12000, 9000, static_cast<int>(whole.lines.size()));
    FUZZ_CHECK(layout.rows >= 0);
    FUZZ_CHECK(!layout.columns.empty());
    return 0;
}
