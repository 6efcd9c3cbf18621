#include "print/textreport.h"

#include "platform/hostpaths.h"
#include "platform/printcontrol.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "print/printjobwindows.h"
#include "state/programsettings.h"
#include "state/savedprinterstate.h"
#include "util/codepage.h"
#include "util/files.h"
#include "util/numeric.h"
#include "util/soundcue.h"
#include "util/text.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr double kRowHeight = 240;
constexpr double kColumnPitch = 8.0 * 1440.0 / 81.0;
constexpr double kPageBottom = 13608;
// Below the page bottom a page still takes the row that crosses it and one more, with that row's box.
constexpr double kBelowPageBottom = 2 * kRowHeight + 444;
constexpr double kBoxRight = 11232;
constexpr double kInch = 1440;
constexpr QChar kFormFeed = QChar(12);

QString markerTag()
{
    return QStringLiteral("~~LLLC");
}

// Lines end in CR LF; a lone CR or LF ends a line too. The last line needs no line end.
class ReportLines {
public:
    explicit ReportLines(QIODevice& device)
        : m_device(device)
    {
    }

    // The next line, or nothing at the end of the file or when reading failed (see failed()). A line longer
    // than kMaxLineBytes is cut there and the rest of it dropped, so that a file without line ends cannot
    // fill the memory.
    std::optional<QString> next()
    {
        for (;;) {
            const qsizetype end = findLineEnd();
            if (end >= 0) {
                // Cut where a line still being read is cut, so that how the file arrives changes nothing.
                const qsizetype length = std::min(end - m_pos, kMaxLineBytes);
                QString line = DecodeWindows1252(QByteArrayView(m_buffer).sliced(m_pos, length));
                m_pos = end + 1;
                if (m_buffer[end] == '\r') {
                    if (m_pos == m_buffer.size() && !fill())
                        return m_dropping ? std::nullopt : std::optional<QString>(line);
                    if (m_pos < m_buffer.size() && m_buffer[m_pos] == '\n')
                        ++m_pos;
                }
                if (std::exchange(m_dropping, false))
                    continue;
                return line;
            }
            if (m_buffer.size() - m_pos > kMaxLineBytes) {
                if (m_dropping) {
                    m_pos = m_buffer.size();
                } else {
                    QString line = DecodeWindows1252(QByteArrayView(m_buffer).sliced(m_pos, kMaxLineBytes));
                    m_pos += kMaxLineBytes;
                    m_dropping = true;
                    return line;
                }
            }
            if (!fill()) {
                if (m_failed || m_pos >= m_buffer.size() || m_dropping)
                    return std::nullopt;
                QString line = DecodeWindows1252(QByteArrayView(m_buffer).sliced(m_pos));
                m_pos = m_buffer.size();
                return line;
            }
        }
    }
    bool failed() const { return m_failed; }
    QString errorString() const
    {
        if (m_tooLarge)
            return QStringLiteral("it is larger than %1 MB, too large to print").arg(kMaxReportBytes >> 20);
        return m_device.errorString();
    }

private:
    qsizetype findLineEnd()
    {
        // What was searched while the line came in small reads is not searched again.
        for (qsizetype i = std::max(m_pos, m_searched); i < m_buffer.size(); ++i) {
            if (m_buffer[i] == '\r' || m_buffer[i] == '\n')
                return i;
        }
        m_searched = m_buffer.size();
        return -1;
    }
    // Appends the next block of the file; false at its end or on a read error.
    bool fill()
    {
        if (m_failed || m_atEnd)
            return false;
        // Far more than any page limit lets through; a file without end stops here.
        if (m_read >= kMaxReportBytes) {
            m_failed = m_tooLarge = true;
            return false;
        }
        m_buffer.remove(0, m_pos);
        m_searched = std::max<qsizetype>(m_searched - m_pos, 0);
        m_pos = 0;
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + kBlock);
        const qint64 got = m_device.read(m_buffer.data() + old, kBlock);
        if (got < 0) {
            m_failed = true;
            m_buffer.resize(old);
            return false;
        }
        m_buffer.resize(old + got);
        m_read += got;
        if (got == 0) {
            m_atEnd = true;
            return false;
        }
        return true;
    }

    static constexpr qsizetype kBlock = 64 * 1024;
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;
    static constexpr qint64 kMaxReportBytes = qint64(256) << 20;
    QIODevice& m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_searched = 0; // the buffer up to here holds no line end after m_pos
    bool m_failed = false;
    bool m_atEnd = false;
    bool m_tooLarge = false;
    bool m_dropping = false; // within the rest of a line that was cut
    qint64 m_read = 0;
};

// Field n (from 1) of a colour definition NAME,red,green,blue; apostrophes are dropped.
QString colourField(const QString& definition, int n)
{
    if (IsBlank(definition))
        return {};
    QString text = definition;
    if (!text.endsWith(u','))
        text += u',';
    qsizetype start = 0;
    for (int field = 1;; ++field) {
        const qsizetype comma = text.indexOf(u',', start);
        if (comma < 0)
            return {};
        if (field == n)
            return text.mid(start, comma - start).remove(u'\'');
        start = comma + 1;
    }
}

int colourPart(const QString& field)
{
    // Values beyond 0 to 255 are taken as the nearest end rather than dropping the whole colour.
    return static_cast<int>(std::clamp(RoundHalfEven(ValPrefix(field)), 0.0, 255.0));
}

class ReportLayout {
public:
    ReportLayout(const ProgramSettings& settings, PrintControl& control, const TextReportRequest& request)
        : m_settings(settings)
        , m_control(control)
        , m_request(request)
    {
    }

    // Sets up the control and starts the document.
    void startDocument(bool previewSwitch)
    {
        for (int id : {34, 9, 91, 50, 52, 51})
            m_control.setKeptValue(id, 0);
        m_control.setKeptValue(49, 360);
        if (m_settings.PrintControlOption != 0)
            m_control.setKeptValue(20, m_settings.PrintControlOption);
        m_control.setFontName(m_settings.PrinterFontName);
        m_control.setFontSize(m_settings.PrinterFontSize);
        m_control.setOrientation(1);
        m_control.setPreview(previewSwitch);
        m_control.setDocumentName(m_request.title);
        m_control.startDoc();
        // A printer that prints less of the page than Letter less a quarter inch a side gets fewer rows a
        // page, so that none falls off the paper; the rows that no longer fit start the next page.
        const double printable = m_control.printableHeight();
        if (printable > 0)
            m_pageBottom = std::clamp(printable - kBelowPageBottom, 3 * kRowHeight, kPageBottom);
        // The last row a page holds: the first whose top lies below the page bottom (57 on Letter), and one more.
        m_lastRow = static_cast<int>(m_pageBottom / kRowHeight) + 2;
    }

    // Lays out every line until the end of the file or the page limit; false when reading failed.
    bool layOut(ReportLines& lines)
    {
        while (std::optional<QString> read = lines.next()) {
            if (!layOutLine(*read))
                break;
        }
        return !lines.failed();
    }

private:
    // False when the page limit stops the reading.
    bool layOutLine(QString line)
    {
        const qsizetype tag = line.indexOf(markerTag());
        if (tag >= 0) {
            m_markerText = line.mid(tag + markerTag().size());
            if (!m_firstMarkerHandled) {
                parseMarker();
                printCornerCode();
                m_firstMarkerHandled = true;
            } else {
                m_markerPending = true;
            }
            return true;
        }
        const bool hasFormFeed = line.contains(kFormFeed);
        if (hasFormFeed)
            line.remove(kFormFeed);
        const bool blank = IsBlank(line);
        if (!blank && m_breakPending) {
            m_breakPending = false;
            ++m_pageBreaks;
            if (m_pageBreaks >= m_request.pageLimit)
                return false;
            m_control.newPage();
            m_control.setCurrentX(0);
            m_control.setCurrentY(0);
            m_lineCount = 0;
            printCornerCode();
        }
        // The page is full once the previous line's row, blank or not, lies below the page bottom. Where the
        // last printing left the position would miss a run of blank lines, and the text after it would be
        // drawn off the paper.
        if (hasFormFeed || (m_lineCount + 2) * kRowHeight > m_pageBottom)
            m_breakPending = true;
        ++m_lineCount;
        const int row = m_lineCount + 2;
        if (!blank) {
            m_control.setCurrentX(0);
            m_control.setCurrentY(row * kRowHeight);
            printColumns(StripTrailingNuls(line), 0, row * kRowHeight);
        }
        // Blank lines that wait for the next page with text run past the last row; they are not ruled.
        if (m_request.ruling && ((m_request.rowSelection && !blank) || (!m_request.rowSelection && row % 2 == 0))
            && row >= m_request.firstRuledRow && row <= m_lastRow)
            drawBox(row);
        return true;
    }

    // Each character centred on its own column and nudged by a quarter of its neighbours' width difference.
    void printColumns(const QString& text, double x0, double y)
    {
        const qsizetype n = text.size();
        m_widths.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            m_widths[i] = m_control.textWidth(QStringView(text).sliced(i, 1));
        const double edge = m_control.textWidth(u"E");
        for (qsizetype i = 0; i < n; ++i) {
            const double prev = i == 0 ? edge : m_widths[i - 1];
            const double next = i == n - 1 ? edge : m_widths[i + 1];
            const double x = x0 + double(i + 1) * kColumnPitch + prev / 4 - next / 4 - m_widths[i] / 2;
            m_control.setCurrentX(x);
            m_control.setCurrentY(y);
            m_control.printText(QStringView(text).sliced(i, 1));
        }
    }

    void drawBox(int row)
    {
        const double y = row * kRowHeight;
        const double top = m_request.rowSelection ? y - 120 : y - 36;
        const double bottom = m_request.rowSelection ? y + 360 : y + 444;
        m_control.setBoxStyle(1);
        m_control.drawRectangle(0, top, kBoxRight, bottom);
    }

    void parseMarker()
    {
        m_code.clear();
        m_colour1.clear();
        m_colour2.clear();
        QString m = m_markerText;
        if (m.size() > 1) {
            qsizetype comma = m.indexOf(u',');
            if (comma >= 0) {
                m_code = m.left(comma);
                m = m.mid(comma + 1);
            }
            comma = m.indexOf(u',');
            if (m.size() > 1 && comma >= 0)
                m_colour1 = m.left(comma);
            if (comma >= 0)
                m = m.mid(comma + 1);
            if (m.size() > 1)
                m_colour2 = TrimAll(m);
        }
        m_markerText.clear();
    }

    void printCornerCode()
    {
        if (m_markerPending) {
            parseMarker();
            m_markerPending = false;
        }
        if (IsBlank(m_code))
            return;
        m_control.setFontName(QStringLiteral("Courier"));
        m_control.setFontName(QStringLiteral("Arial"));
        m_control.setFontBold(true);
        if (m_code.size() > 2) {
            printCorner(m_code, 6.4, 1.2, 24, PrintColour{});
        } else if (IsBlank(m_colour1) && IsBlank(m_colour2)) {
            printCorner(m_code, 6.8, 1.125, 42, PrintColour{});
        } else if (SameText(m_colour1, m_colour2) || m_code.size() == 1) {
            printCorner(m_code, 6.8, 1.125, 42, colourOf(m_colour1));
        } else {
            printCorner(m_code.left(1), 6.6, 1.125, 42, colourOf(m_colour1));
            printCorner(m_code.mid(1, 1), 7.1, 1.125, 42, colourOf(m_colour2));
        }
        m_control.setFontName(QStringLiteral("courier"));
        m_control.setFontBold(false);
        m_control.setFontSize(12);
        m_control.setTextColour(PrintColour{});
        m_control.setFontName(m_settings.PrinterFontName);
        m_control.setFontSize(m_settings.PrinterFontSize);
    }

    void printCorner(const QString& text, double xInches, double yInches, double points, PrintColour colour)
    {
        m_control.setFontSize(points);
        m_control.setTextColour(colour);
        m_control.setCurrentX(xInches * kInch);
        m_control.setCurrentY(yInches * kInch);
        m_control.printText(text);
    }

    PrintColour colourOf(const QString& name) const
    {
        const QString n = TrimAll(UpperCase1252(m_settings.BlackOnly ? QStringLiteral("BLACK") : name));
        for (const QString& definition : m_settings.UserColours) {
            const QString field = colourField(definition, 1);
            if (!IsBlank(field) && SameText(n, field))
                return {colourPart(colourField(definition, 2)), colourPart(colourField(definition, 3)),
                    colourPart(colourField(definition, 4))};
        }
        struct Named {
            const char16_t* name;
            PrintColour colour;
        };
        static constexpr Named kBuiltIn[] = {
            {u"GREEN", {50, 155, 100}},
            {u"PURPLE", {80, 0, 255}},
            {u"BLUE", {50, 100, 225}},
            {u"ORANGE", {155, 50, 0}},
            {u"YELLOW", {255, 255, 80}},
            {u"BROWN", {138, 0, 0}},
            {u"RED", {255, 0, 35}},
            {u"BLACK", {0, 0, 0}},
            {u"WHITE", {255, 255, 255}},
        };
        for (const Named& c : kBuiltIn) {
            if (n == QStringView(c.name))
                return c.colour;
        }
        return {};
    }

    const ProgramSettings& m_settings;
    PrintControl& m_control;
    const TextReportRequest& m_request;

    double m_pageBottom = kPageBottom;
    int m_lastRow = 58;
    int m_pageBreaks = 0;
    int m_lineCount = 0;
    bool m_breakPending = false;
    bool m_firstMarkerHandled = false;
    bool m_markerPending = false;
    QString m_markerText;
    QString m_code;
    QString m_colour1;
    QString m_colour2;
    std::vector<double> m_widths;
};

// Puts back the control's settings as they were after the dialog, where they are usable.
void restorePrinterState(const SavedPrinterState& saved, PrintJobWindows& windows)
{
    PrintControl* control = windows.liveControl();
    if (!control)
        return;
    if (saved.PageFormat > 0)
        control->setOrientation(saved.PageFormat);
    if (saved.FontSize > 0)
        control->setFontSize(saved.FontSize);
    if (!IsBlank(saved.FontName))
        control->setFontName(saved.FontName);
    if (saved.Copies > 0)
        control->setCopies(saved.Copies);
}

void tellFileError(const ProgramSettings& settings, const TextReportEdge& edge, const QString& title,
    const QString& action, const QString& fileName, const QString& reason)
{
    PlayCue(Cue::Alert, settings.cueFiles(), edge.sound);
    edge.dialogs.message(
        FileErrorText(action, fileName, reason), title, DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
}

} // namespace

QString NumberWithSignBlank(double value)
{
    const QString digits = QString::number(value, 'g', 15);
    return value < 0 ? digits : QStringLiteral(" ") + digits;
}

TextReportOutcome PrintTextReport(const ProgramSettings& settings, SavedPrinterState& saved, const TextReportEdge& edge,
    const TextReportRequest& request)
{
    using Ended = TextReportOutcome::Ended;
    PrintJobWindows& windows = edge.windows;
    TextReportOutcome outcome;
    PrinterDialogSettings& dialog = outcome.printerDialog;
    const auto end = [&](Ended ended) {
        restorePrinterState(saved, windows);
        outcome.ended = ended;
        return outcome;
    };

    const QString question
        = QStringLiteral("Do you want to continue ?\r\n\r\n\r\nClick YES below to proceed with:\r\n\r\n")
        + request.title;
    if (edge.dialogs.message(question, request.title, DialogButtons::YesNo, DialogIcon::Question, DialogAnswer::Yes)
        != DialogAnswer::Yes) {
        dialog.Cancelled = true;
        return end(Ended::Declined);
    }

    dialog.DeviceName = windows.control().device();
    dialog.Cancelled = false;
    dialog.Copies = 1;
    dialog.CaptionText = QStringLiteral("Portrait Printout");
    dialog.FontText = settings.PrinterFontName + QStringLiteral("  ") + NumberWithSignBlank(settings.PrinterFontSize)
        + QStringLiteral(" Point");
    const PrinterDialogSettings chosen = windows.showPrinterDialog(dialog);
    dialog.DeviceName = chosen.DeviceName;
    dialog.Copies = chosen.Copies;
    dialog.Cancelled = chosen.Cancelled;
    if (dialog.Cancelled)
        return end(Ended::Cancelled);

    PrintControl& control = windows.control();
    saved.PageFormat = static_cast<qint16>(control.orientation());
    saved.FontSize = control.fontSize();
    saved.FontName = control.fontName();
    saved.Copies = static_cast<qint16>(control.copies());
    if (dialog.Copies >= 2) {
        control.setCopies(dialog.Copies);
        if (control.status() == 0 && control.copies() >= 2)
            control.setCopyHandling(settings.CopyHandlingFlag ? 0 : 1);
    }

    // The file is opened before the document starts, so that a report that cannot be read prints no blank
    // page and shows no empty preview.
    QFile file(HostPaths::toHost(request.fileName));
    if (IsPipeOrDevice(file.fileName())) {
        tellFileError(
            settings, edge, request.title, QStringLiteral("open the report"), request.fileName, PipeOrDeviceReason());
        return end(Ended::NotRead);
    }
    if (!RetryFor(settings.FileRetryMillis, [&] { return file.open(QIODevice::ReadOnly); })) {
        tellFileError(
            settings, edge, request.title, QStringLiteral("open the report"), request.fileName, file.errorString());
        return end(Ended::NotRead);
    }

    ReportLayout layout(settings, control, request);
    layout.startDocument(settings.PreviewEnabled);
    ReportLines lines(file);
    const bool read = layout.layOut(lines);
    file.close();
    if (!read) {
        control.abortDoc();
        tellFileError(
            settings, edge, request.title, QStringLiteral("read the report"), request.fileName, lines.errorString());
        return end(Ended::NotRead);
    }
    control.endDoc();
    if (settings.PreviewEnabled)
        windows.showPreview(dialog.Copies);
    return end(Ended::Done);
}

bool PrintTextReportUnattended(const ProgramSettings& settings, PrintControl& control, QIODevice& report,
    const TextReportRequest& request, QString* error)
{
    ReportLayout layout(settings, control, request);
    layout.startDocument(false);
    ReportLines lines(report);
    if (!layout.layOut(lines)) {
        control.abortDoc();
        if (error)
            *error = lines.errorString();
        return false;
    }
    if (!control.endDoc()) {
        if (error)
            *error = control.errorText();
        return false;
    }
    return true;
}
