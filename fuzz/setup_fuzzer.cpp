// The input is a setup sheet, optionally followed by the marker "\0PARMS.que\0" and a queued update. The
// sheet is loaded, the queue merged and the result interpreted as at start-up, with message boxes that
// refuse and a search window that is closed at once; then the write-back image is read again.

#include "fuzzsupport.h"
#include "setup/interpretsetup.h"
#include "setup/setupstore.h"
#include "util/text.h"

#include <QBuffer>

#include <cstring>
#include <string.h>

namespace {

constexpr char kQueueMarker[] = "\0PARMS.que\0";
constexpr size_t kQueueMarkerSize = sizeof(kQueueMarker) - 1;

void checkShape(const SetupLines& lines)
{
    for (int k = 1; k <= SetupLines::Count; ++k)
        FUZZ_CHECK(lines.line(k).size() == SetupLines::Width);
}

bool load(QIODevice& device, SetupLines& lines, int& lastUsedLine)
{
    QString error;
    return LoadSetupLines(device, lines, lastUsedLine, &error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // memmem rather than Qt's search, so that libFuzzer sees the comparison and learns the marker.
    const auto* marker = static_cast<const uint8_t*>(memmem(data, size, kQueueMarker, kQueueMarkerSize));
    const size_t sheetSize = marker ? static_cast<size_t>(marker - data) : size;
    const QByteArray sheetBytes = FuzzBytes(data, sheetSize);

    QBuffer sheetFile;
    sheetFile.setData(sheetBytes);
    sheetFile.open(QIODevice::ReadOnly);
    SetupLines lines;
    int lastUsedLine = -1;
    FUZZ_CHECK(load(sheetFile, lines, lastUsedLine));
    FUZZ_CHECK(lastUsedLine >= 0 && lastUsedLine <= SetupLines::Count);
    checkShape(lines);

    // Line ends that fall between two reads of a pipe split no line and join none.
    TrickleDevice pipe(sheetBytes, sheetSize == 0 ? 1 : 1 + data[0] % 61);
    SetupLines piped;
    int pipedLastUsed = -1;
    FUZZ_CHECK(load(pipe, piped, pipedLastUsed));
    FUZZ_CHECK(piped == lines);
    FUZZ_CHECK(pipedLastUsed == lastUsedLine);

    if (marker) {
        QBuffer queue;
        queue.setData(FuzzBytes(marker + kQueueMarkerSize, size - sheetSize - kQueueMarkerSize));
        queue.open(QIODevice::ReadOnly);
        const SetupLines before = lines;
        QString error;
        FUZZ_CHECK(MergeSetupQueue(queue, lines, lastUsedLine, &error));
        checkShape(lines);
        // The values the user has set are never replaced by a queue.
        for (int k = 1; k <= lastUsedLine; ++k)
            FUZZ_CHECK(lines.value(k) == before.value(k));
    }

    FuzzProgram fuzz;
    Program& program = fuzz.program;
    program.setupLines = lines;
    ClosedSearchWindow searchWindow;
    InterpretSetup(program.setupLines, program.settings, program.dataDriveChoice,
        {program.dialogs, program.sound, program.clock, searchWindow});
    checkShape(program.setupLines);
    FUZZ_CHECK(searchWindow.opened == 0);
    FUZZ_CHECK(!IsBlank(program.settings.PrinterFontName));
    FUZZ_CHECK(program.settings.PrinterFontSize != 0);
    FUZZ_CHECK(program.settings.SystemFolder.endsWith(u'\\'));

    // The defaults once written, a second start-up writes nothing more.
    const SetupLines interpreted = program.setupLines;
    InterpretSetup(program.setupLines, program.settings, program.dataDriveChoice,
        {program.dialogs, program.sound, program.clock, searchWindow});
    FUZZ_CHECK(program.setupLines == interpreted);

    // What is written back reads back as the same sheet.
    const QByteArray image = SetupSheetBytes(program.setupLines);
    FUZZ_CHECK(image.size() == SetupLines::Count * (SetupLines::Width + 2));
    QBuffer written;
    written.setData(image);
    written.open(QIODevice::ReadOnly);
    SetupLines reread;
    int rereadLastUsed = -1;
    FUZZ_CHECK(load(written, reread, rereadLastUsed));
    FUZZ_CHECK(reread == program.setupLines);
    return 0;
}
