#include "widgets/qtprintcontrol.h"

#include "widgets/modalrunner.h"
#include "widgets/printpreviewview.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

constexpr double kTwipsPerPoint = 20;
constexpr double kLetterWidth = 8.5 * 1440;
constexpr double kLetterHeight = 11 * 1440;
// A hairline that still shows on paper: 3/4 point.
constexpr double kLineWidth = 15;
// Devices are printed at 81 x 16 dots per inch, where the report's column pitch of 8/81 inch is a whole
// 128 dots: a line's characters then sit at equal whole steps, which keeps the PDF small.
constexpr int kDeviceDpi = 1296;

bool drawsNothing(QChar c)
{
    return c.category() == QChar::Other_Control || c.isSurrogate();
}

QPageLayout letterLayout(int orientation)
{
    return QPageLayout(QPageSize(QPageSize::Letter), orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0));
}

// A file name for the PDF from the job's title, without the characters Windows file names refuse.
QString pdfFileNameFor(const QString& title)
{
    QString name;
    for (QChar c : title) {
        if (c.category() == QChar::Other_Control || QStringView(u"\\/:*?\"<>|").contains(c))
            continue;
        name += c;
    }
    name = name.simplified();
    if (name.isEmpty())
        name = QStringLiteral("Report");
    return name + QStringLiteral(".pdf");
}

} // namespace

QtPrintControl::QtPrintControl(ModalRunner* modal, QObject* parent)
    : QObject(parent)
    , m_modal(modal)
    , m_fontName(QStringLiteral("Arial"))
{
    m_device = devices().value(0);
}

QtPrintControl::~QtPrintControl() = default;

QString QtPrintControl::pdfDeviceName()
{
    return QStringLiteral("PDF file");
}

QStringList QtPrintControl::devices() const
{
    QStringList list;
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    if (!defaultPrinter.isEmpty())
        list << defaultPrinter;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        if (name != defaultPrinter)
            list << name;
    }
    list << pdfDeviceName();
    return list;
}

bool QtPrintControl::setDevice(const QString& name)
{
    if (name.isEmpty() || !devices().contains(name))
        return refuse();
    m_device = name;
    return take();
}

bool QtPrintControl::setCopies(int copies)
{
    if (copies < 1 || copies > 999)
        return refuse();
    m_copies = copies;
    return take();
}

bool QtPrintControl::setCopyHandling(int value)
{
    if (value != 0 && value != 1)
        return refuse();
    m_copyHandling = value;
    return take();
}

bool QtPrintControl::setOrientation(int value)
{
    if (value != 1 && value != 2)
        return refuse();
    if (value != m_orientation) {
        m_orientation = value;
        emit documentChanged();
    }
    return take();
}

bool QtPrintControl::setFontName(const QString& name)
{
    // Any name the font system can match is taken, as it picks the nearest installed font.
    if (name.trimmed().isEmpty())
        return refuse();
    m_fontName = name;
    m_font.reset();
    return take();
}

bool QtPrintControl::setFontSize(double points)
{
    if (!(points > 0 && points <= 1000))
        return refuse();
    m_fontSize = points;
    m_font.reset();
    return take();
}

void QtPrintControl::setFontBold(bool bold)
{
    if (bold != m_bold)
        m_font.reset();
    m_bold = bold;
}

PrintColour QtPrintControl::textColour() const
{
    return {qRed(m_colour), qGreen(m_colour), qBlue(m_colour)};
}

void QtPrintControl::setTextColour(PrintColour colour)
{
    m_colour = qRgb(std::clamp(colour.red, 0, 255), std::clamp(colour.green, 0, 255), std::clamp(colour.blue, 0, 255));
}

QtPrintControl::Font& QtPrintControl::currentFont()
{
    if (m_font)
        return *m_fonts[*m_font];
    for (quint32 i = 0; i < m_fonts.size(); ++i) {
        const Font& f = *m_fonts[i];
        if (f.name == m_fontName && f.points == m_fontSize && f.bold == m_bold) {
            m_font = i;
            return *m_fonts[i];
        }
    }
    auto f = std::make_unique<Font>();
    f->name = m_fontName;
    f->points = m_fontSize;
    f->bold = m_bold;
    f->font = QFont(m_fontName);
    f->font.setBold(m_bold);
    f->font.setHintingPreference(QFont::PreferNoHinting);
    f->font.setStyleStrategy(QFont::PreferOutline);
    f->font.setPixelSize(std::max(1, qRound(m_fontSize * kTwipsPerPoint)));
    f->raw = QRawFont::fromFont(f->font);
    if (f->raw.isValid())
        f->raw.setPixelSize(m_fontSize * kTwipsPerPoint);
    f->ascent = f->raw.isValid() ? f->raw.ascent() : QFontMetricsF(f->font).ascent();
    m_fonts.push_back(std::move(f));
    m_font = static_cast<quint32>(m_fonts.size() - 1);
    return *m_fonts.back();
}

QtPrintControl::Glyph& QtPrintControl::glyphFor(Font& font, QChar c)
{
    Glyph& g = c.unicode() < 256 ? font.latin[c.unicode()] : font.other[c.unicode()];
    if (g.kind != 0)
        return g;
    if (drawsNothing(c)) {
        g.kind = 3;
        return g;
    }
    quint32 index = 0;
    int count = 1;
    if (font.raw.isValid() && font.raw.glyphIndexesForChars(&c, 1, &index, &count) && count == 1 && index != 0) {
        QPointF advance;
        font.raw.advancesForGlyphIndexes(&index, &advance, 1, QRawFont::UseDesignMetrics);
        g.index = index;
        g.advance = static_cast<float>(advance.x());
        g.kind = 1;
    } else {
        g.advance = static_cast<float>(QFontMetricsF(font.font).horizontalAdvance(QString(c)));
        g.kind = 2;
    }
    return g;
}

QtPrintControl::Page& QtPrintControl::page()
{
    if (m_pages.empty())
        m_pages.emplace_back();
    return m_pages.back();
}

double QtPrintControl::textWidth(QStringView text)
{
    Font& font = currentFont();
    double width = 0;
    for (QChar c : text)
        width += glyphFor(font, c).advance;
    return width;
}

void QtPrintControl::printText(QStringView text)
{
    Font& font = currentFont();
    Page& p = page();
    const quint32 fontIndex = *m_font;
    const float baseline = static_cast<float>(m_y + font.ascent);
    double x = m_x;
    for (QChar c : text) {
        const Glyph& g = glyphFor(font, c);
        if (g.kind == 1 && c != u' ') {
            Op* run = p.ops.empty() ? nullptr : &p.ops.back();
            if (!run || run->kind != Op::Run || run->font != fontIndex || run->colour != m_colour
                || run->y1 != baseline) {
                p.ops.push_back(
                    Op{Op::Run, 0, fontIndex, m_colour, 0, baseline, 0, 0, static_cast<quint32>(p.glyphs.size()), 0});
                run = &p.ops.back();
            }
            p.glyphs.push_back(PageGlyph{g.index, static_cast<float>(x)});
            ++run->count;
        } else if (g.kind == 2) {
            p.ops.push_back(Op{Op::Text, 0, fontIndex, m_colour, static_cast<float>(x), baseline, 0, 0,
                static_cast<quint32>(p.texts.size()), 0});
            p.texts.emplace_back(c);
        }
        x += g.advance;
    }
    m_x = x;
}

void QtPrintControl::drawRectangle(double x1, double y1, double x2, double y2)
{
    page().ops.push_back(Op{Op::Box, static_cast<quint8>(m_boxStyle == 1 ? 1 : 0), 0, m_colour,
        static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
        static_cast<float>(std::max(x1, x2)), static_cast<float>(std::max(y1, y2)), 0, 0});
}

void QtPrintControl::startDoc()
{
    m_pages.clear();
    m_pages.emplace_back();
    m_x = m_y = 0;
    m_currentPage = 1;
    emit documentChanged();
}

void QtPrintControl::newPage()
{
    m_pages.emplace_back();
    m_x = m_y = 0;
}

bool QtPrintControl::endDoc()
{
    for (Page& p : m_pages) {
        p.ops.shrink_to_fit();
        p.glyphs.shrink_to_fit();
    }
    emit documentChanged();
    if (m_preview)
        return true;
    return printPages(1, pageCount());
}

void QtPrintControl::abortDoc()
{
    m_pages.clear();
    m_currentPage = 1;
    emit documentChanged();
}

void QtPrintControl::setCurrentPage(int page)
{
    const int p = std::clamp(page, 1, std::max(1, pageCount()));
    if (p != m_currentPage) {
        m_currentPage = p;
        emit pageShownChanged();
    }
}

void QtPrintControl::setDisplayMode(int mode)
{
    if (mode != m_displayMode) {
        m_displayMode = mode;
        emit pageShownChanged();
    }
}

QSizeF QtPrintControl::paperSize() const
{
    return m_orientation == 2 ? QSizeF(kLetterHeight, kLetterWidth) : QSizeF(kLetterWidth, kLetterHeight);
}

void QtPrintControl::paintPage(QPainter& painter, int number, double scale, bool whole) const
{
    if (number < 1 || number > pageCount())
        return;
    auto at = [&](double twips) { return whole ? std::round(twips * scale) : twips * scale; };
    auto deviceFont = [&](const Font& font) -> const Font& {
        if (font.deviceScale != scale) {
            font.deviceRaw = font.raw;
            if (font.deviceRaw.isValid())
                font.deviceRaw.setPixelSize(font.points * kTwipsPerPoint * scale);
            font.deviceFont = font.font;
            font.deviceFont.setPixelSize(std::max(1, qRound(font.points * kTwipsPerPoint * scale)));
            font.deviceScale = scale;
        }
        return font;
    };
    const Page& p = m_pages[number - 1];
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (std::size_t k = 0; k < p.ops.size(); ++k) {
        const Op& op = p.ops[k];
        switch (op.kind) {
        case Op::Run: {
            // Following lines in the same font and colour go into the same run: fewer text objects.
            indexes.clear();
            positions.clear();
            std::size_t last = k;
            while (last + 1 < p.ops.size() && p.ops[last + 1].kind == Op::Run && p.ops[last + 1].font == op.font
                && p.ops[last + 1].colour == op.colour)
                ++last;
            for (std::size_t r = k; r <= last; ++r) {
                const Op& line = p.ops[r];
                const double baseline = at(line.y1);
                for (quint32 i = 0; i < line.count; ++i) {
                    const PageGlyph& g = p.glyphs[line.first + i];
                    indexes.push_back(g.index);
                    positions.push_back(QPointF(at(g.x), baseline));
                }
            }
            k = last;
            QGlyphRun run;
            run.setRawFont(deviceFont(*m_fonts[op.font]).deviceRaw);
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            painter.setPen(QColor(op.colour));
            painter.drawGlyphRun(QPointF(0, 0), run);
            break;
        }
        case Op::Text:
            painter.setFont(deviceFont(*m_fonts[op.font]).deviceFont);
            painter.setPen(QColor(op.colour));
            painter.drawText(QPointF(at(op.x1), at(op.y1)), p.texts[op.first]);
            break;
        case Op::Box: {
            const QRectF rect(QPointF(at(op.x1), at(op.y1)), QPointF(at(op.x2), at(op.y2)));
            if (op.style == 1) {
                painter.setPen(QPen(QColor(op.colour), kLineWidth * scale));
                painter.setBrush(Qt::NoBrush);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(op.colour));
            }
            painter.drawRect(rect);
            break;
        }
        }
    }
}

std::size_t QtPrintControl::documentBytes() const
{
    std::size_t bytes = m_pages.capacity() * sizeof(Page);
    for (const Page& p : m_pages) {
        bytes += p.ops.capacity() * sizeof(Op) + p.glyphs.capacity() * sizeof(PageGlyph)
            + p.texts.capacity() * sizeof(QString);
        for (const QString& t : p.texts)
            bytes += t.capacity() * sizeof(QChar);
    }
    return bytes;
}

QWidget* QtPrintControl::createView(QWidget* parent)
{
    return new PrintPreviewView(*this, parent);
}

bool QtPrintControl::refuse()
{
    m_status = 1;
    return false;
}

bool QtPrintControl::take()
{
    m_status = 0;
    return true;
}

bool QtPrintControl::fail(const QString& error)
{
    m_error = error;
    if (m_report)
        m_report(error);
    return false;
}

QString QtPrintControl::askPdfPath()
{
    if (!m_pdfPath.isEmpty())
        return m_pdfPath;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::currentPath();
    QFileDialog dialog(
        nullptr, QStringLiteral("Save the printout as PDF"), folder, QStringLiteral("PDF files (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QDir(folder).filePath(pdfFileNameFor(m_documentName)));
    ModalRunner fallback;
    ModalRunner& runner = m_modal ? *m_modal : fallback;
    if (runner.run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtPrintControl::paintRange(QPagedPaintDevice& device, QPainter& painter, int from, int to, bool copiesByHand)
{
    const double scale = painter.device()->logicalDpiX() / 1440.0;
    const int copies = copiesByHand ? m_copies : 1;
    const bool collate = m_copyHandling == 1;
    bool first = true;
    auto emitPage = [&](int number) {
        if (!first && !device.newPage())
            return false;
        first = false;
        paintPage(painter, number, scale, true);
        return true;
    };
    if (collate) {
        for (int c = 0; c < copies; ++c) {
            for (int p = from; p <= to; ++p) {
                if (!emitPage(p))
                    return false;
            }
        }
    } else {
        for (int p = from; p <= to; ++p) {
            for (int c = 0; c < copies; ++c) {
                if (!emitPage(p))
                    return false;
            }
        }
    }
    return true;
}

bool QtPrintControl::printPages(int from, int to)
{
    m_error.clear();
    from = std::max(from, 1);
    to = std::min(to, pageCount());
    if (from > to)
        return true;
    return m_device == pdfDeviceName() ? printToPdf(from, to) : printToPrinter(from, to);
}

bool QtPrintControl::printToPdf(int from, int to)
{
    const QString path = askPdfPath();
    if (path.isEmpty())
        return true;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Could not write the PDF file %1: %2.")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(kDeviceDpi);
        writer.setPageLayout(letterLayout(m_orientation));
        writer.setTitle(m_documentName);
        writer.setCreator(QStringLiteral("Bendario"));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("Could not start the PDF file %1.").arg(QDir::toNativeSeparators(path)));
        const bool painted = paintRange(writer, painter, from, to, true);
        painter.end();
        if (!painted)
            return fail(QStringLiteral("Could not write the PDF file %1.").arg(QDir::toNativeSeparators(path)));
    }
    if (!file.commit())
        return fail(QStringLiteral("Could not write the PDF file %1: %2.")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

bool QtPrintControl::printToPrinter(int from, int to)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_device);
    if (!printer.isValid())
        return fail(QStringLiteral("The printer %1 cannot be reached.").arg(m_device));
    printer.setResolution(kDeviceDpi);
    printer.setFullPage(true);
    printer.setPageLayout(letterLayout(m_orientation));
    printer.setDocName(m_documentName);
    printer.setCopyCount(m_copies);
    printer.setCollateCopies(m_copyHandling == 1);
    const bool byHand = m_copies > 1 && !printer.supportsMultipleCopies();
    if (byHand)
        printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("Could not start printing on %1.").arg(m_device));
    const bool painted = paintRange(printer, painter, from, to, byHand);
    painter.end();
    if (!painted || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("Printing on %1 failed.").arg(m_device));
    return true;
}
