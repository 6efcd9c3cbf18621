// The input is a text report followed by seven bytes that choose the request and the print settings (the
// last bytes of the input, as FuzzedDataProvider reads integers from the end). The report is laid out on a
// recording print control, once from a file and once from a pipe that delivers it in small pieces.

#include "fuzzsupport.h"
#include "print/textreport.h"
#include "recordingprintcontrol.h"
#include "state/programsettings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QBuffer>

namespace {

// Colour definitions as a setup sheet may hold them, the odd ones included.
const std::array<QString, 10> kUserColours = {
    QStringLiteral("RED,0,0,255"),
    QStringLiteral("'GRAY',128,128,128"),
    QStringLiteral("PINK,300,-20,1E3"),
    QStringLiteral("TEAL,0.5,1.5,2.5,"),
    QStringLiteral("X"),
    QStringLiteral(",,,"),
    QStringLiteral("BLACK,1,2,3"),
    QString(),
    QStringLiteral("  ,9,9,9"),
    QStringLiteral("GOLD,,'',"),
};

using Control = RecordingPrintControl;

bool sameLayout(const Control& a, const Control& b)
{
    if (a.texts.size() != b.texts.size() || a.boxes.size() != b.boxes.size() || a.pageCount() != b.pageCount())
        return false;
    for (size_t i = 0; i < a.texts.size(); ++i) {
        const Control::Text& s = a.texts[i];
        const Control::Text& t = b.texts[i];
        if (s.page != t.page || s.x != t.x || s.y != t.y || s.text != t.text || s.font != t.font || s.size != t.size
            || s.bold != t.bold || !(s.colour == t.colour))
            return false;
    }
    for (size_t i = 0; i < a.boxes.size(); ++i) {
        const Control::Box& s = a.boxes[i];
        const Control::Box& t = b.boxes[i];
        if (s.page != t.page || s.x1 != t.x1 || s.y1 != t.y1 || s.x2 != t.x2 || s.y2 != t.y2 || s.style != t.style)
            return false;
    }
    return true;
}

void checkDocument(const Control& control, const TextReportRequest& request)
{
    FUZZ_CHECK(control.starts == 1 && control.ends == 1 && control.aborts == 0);
    const int pages = control.pageCount();
    FUZZ_CHECK(pages >= 1 && pages <= std::max<int>(request.pageLimit, 1));
    FUZZ_CHECK(control.prints.size() == 1);
    FUZZ_CHECK(control.prints[0].from == 1 && control.prints[0].to == pages);
    for (const Control::Text& t : control.texts) {
        FUZZ_CHECK(t.page >= 1 && t.page <= pages);
        FUZZ_CHECK(!t.text.isEmpty());
    }
    for (const Control::Box& b : control.boxes)
        FUZZ_CHECK(b.page >= 1 && b.page <= pages && b.y2 - b.y1 == 480);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    TextReportRequest request;
    request.title = QStringLiteral("Fuzz report");
    ProgramSettings settings;
    settings.PrinterFontName = QStringLiteral("Courier");
    settings.UserColours = kUserColours;

    const auto flags = input.ConsumeIntegral<uint8_t>();
    request.rowSelection = flags & 1;
    request.ruling = flags & 2;
    settings.BlackOnly = flags & 4;
    if (flags & 8)
        settings.PrinterFontName.clear();
    request.firstRuledRow = input.ConsumeIntegral<qint16>();
    request.pageLimit = input.ConsumeIntegral<qint16>();
    settings.PrinterFontSize = input.ConsumeIntegral<uint8_t>() / 4.0;
    settings.PrintControlOption = static_cast<qint16>(input.ConsumeIntegral<int8_t>());
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    const QByteArray report = FuzzBytes(rest.data(), rest.size());

    QBuffer file;
    file.setData(report);
    file.open(QIODevice::ReadOnly);
    Control fromFile;
    QString error;
    FUZZ_CHECK(PrintTextReportUnattended(settings, fromFile, file, request, &error));
    checkDocument(fromFile, request);

    TrickleDevice pipe(report, 1 + flags % 23);
    Control fromPipe;
    FUZZ_CHECK(PrintTextReportUnattended(settings, fromPipe, pipe, request, &error));
    FUZZ_CHECK(sameLayout(fromFile, fromPipe));
    return 0;
}
