#include "widgets/qtprintcontrol.h"

#include "pdf/pdfdocument.h"
#include "pdf/pdfprintcontrol.h"
#include "widgets/modalrunner.h"
#include "widgets/printpreviewview.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

constexpr double kTwipsPerPoint = 20;
constexpr double kLetterWidth = 8.5 * 1440;
constexpr double kLetterHeight = 11 * 1440;
constexpr double kLineWidth = kBoxLineWidth;
// Printers are driven at 81 x 16 dots per inch, where the report's column pitch of 8/81 inch is a whole
// 128 dots: a line's characters then sit at equal whole steps.
constexpr int kDeviceDpi = 1296;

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
{
    m_device = devices().value(0);
    const double edge = kPrintableMargin + kPrintInset;
    m_printable = QRectF(QPointF(0, 0), paperSize()).marginsRemoved(QMarginsF(edge, edge, edge, edge));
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
        return m_settings.refuse();
    m_device = name;
    return m_settings.take();
}

bool QtPrintControl::setOrientation(int value)
{
    const int old = m_settings.orientation;
    if (!m_settings.setOrientation(value))
        return false;
    if (value != old)
        emit documentChanged();
    return true;
}

bool QtPrintControl::setFontName(const QString& name)
{
    m_font.reset();
    return m_settings.setFontName(name);
}

bool QtPrintControl::setFontSize(double points)
{
    m_font.reset();
    return m_settings.setFontSize(points);
}

void QtPrintControl::setFontBold(bool bold)
{
    m_font.reset();
    m_settings.bold = bold;
}

QtPrintControl::Font& QtPrintControl::currentFont()
{
    if (m_font)
        return *m_fonts[*m_font];
    for (quint32 i = 0; i < m_fonts.size(); ++i) {
        const PrintFont& f = *m_fonts[i]->print;
        if (f.name() == m_settings.fontName && f.points() == m_settings.fontSize && f.bold() == m_settings.bold) {
            m_font = i;
            return *m_fonts[i];
        }
    }
    auto f = std::make_unique<Font>();
    f->print = std::make_unique<PrintFont>(m_settings.fontName, m_settings.fontSize, m_settings.bold);
    m_fonts.push_back(std::move(f));
    m_font = static_cast<quint32>(m_fonts.size() - 1);
    return *m_fonts.back();
}

QtPrintControl::Page& QtPrintControl::page()
{
    if (m_pages.empty())
        m_pages.emplace_back();
    return m_pages.back();
}

double QtPrintControl::textWidth(QStringView text)
{
    PrintFont& font = *currentFont().print;
    double width = 0;
    for (QChar c : text)
        width += font.glyph(c).advance;
    return width;
}

void QtPrintControl::printText(QStringView text)
{
    PrintFont& font = *currentFont().print;
    Page& p = page();
    const quint32 fontIndex = *m_font;
    const float baseline = static_cast<float>(m_printable.top() + m_y + font.ascent());
    double x = m_printable.left() + m_x;
    for (QChar c : text) {
        const PrintFont::Glyph& g = font.glyph(c);
        // Blanks are kept too: they draw nothing, but the PDF writes them so that its text has them.
        if (g.kind == 1) {
            Op* run = p.ops.empty() ? nullptr : &p.ops.back();
            if (!run || run->kind != Op::Run || run->font != fontIndex || run->colour != m_settings.colour
                || run->y1 != baseline) {
                p.ops.push_back(Op{Op::Run, 0, fontIndex, m_settings.colour, 0, baseline, 0, 0,
                    static_cast<quint32>(p.glyphs.size()), 0});
                run = &p.ops.back();
            }
            p.glyphs.push_back(PageGlyph{g.index, static_cast<float>(x)});
            ++run->count;
        } else if (g.kind == 2) {
            p.ops.push_back(Op{Op::Text, 0, fontIndex, m_settings.colour, static_cast<float>(x), baseline, 0, 0,
                static_cast<quint32>(p.texts.size()), 0});
            p.texts.emplace_back(c);
        }
        x += g.advance;
    }
    m_x = x - m_printable.left();
}

void QtPrintControl::drawRectangle(double x1, double y1, double x2, double y2)
{
    const double left = m_printable.left();
    const double top = m_printable.top();
    page().ops.push_back(Op{Op::Box, static_cast<quint8>(m_boxStyle == 1 ? 1 : 0), 0, m_settings.colour,
        static_cast<float>(left + std::min(x1, x2)), static_cast<float>(top + std::min(y1, y2)),
        static_cast<float>(left + std::max(x1, x2)), static_cast<float>(top + std::max(y1, y2)), 0, 0});
}

QRectF QtPrintControl::printableArea() const
{
    const QSizeF paper = paperSize();
    QMarginsF margins(kPrintableMargin, kPrintableMargin, kPrintableMargin, kPrintableMargin);
    const QString key = m_device + u'\n' + QString::number(m_settings.orientation);
    if (const auto known = m_printableAreas.constFind(key); known != m_printableAreas.cend())
        return *known;
    if (m_device != pdfDeviceName()) {
        // Asking the printing system costs a round trip to it: once a device and orientation is enough.
        const QPrinterInfo info = QPrinterInfo::printerInfo(m_device);
        if (!info.isNull()) {
            // The printer's own margins on Letter, in points.
            const QPageLayout layout(QPageSize(QPageSize::Letter),
                m_settings.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
            QPrinter printer(info, QPrinter::HighResolution);
            printer.setPageLayout(layout);
            const QMarginsF least = printer.pageLayout().minimumMargins() * kTwipsPerPoint;
            margins = QMarginsF(std::max(margins.left(), least.left()), std::max(margins.top(), least.top()),
                std::max(margins.right(), least.right()), std::max(margins.bottom(), least.bottom()));
        }
    }
    const QMarginsF inset(kPrintInset, kPrintInset, kPrintInset, kPrintInset);
    const QRectF area = QRectF(QPointF(0, 0), paper).marginsRemoved(margins + inset);
    m_printableAreas.insert(key, area);
    return area;
}

void QtPrintControl::startDoc()
{
    m_printable = printableArea();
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
    return m_settings.orientation == 2 ? QSizeF(kLetterHeight, kLetterWidth) : QSizeF(kLetterWidth, kLetterHeight);
}

void QtPrintControl::paintPage(QPainter& painter, int number, double scale, bool whole) const
{
    if (number < 1 || number > pageCount())
        return;
    auto at = [&](double twips) { return whole ? std::round(twips * scale) : twips * scale; };
    auto deviceFont = [&](const Font& font) -> const Font& {
        if (font.deviceScale != scale) {
            font.deviceRaw = font.print->raw();
            if (font.deviceRaw.isValid())
                font.deviceRaw.setPixelSize(font.print->points() * kTwipsPerPoint * scale);
            font.deviceFont = font.print->font();
            font.deviceFont.setPixelSize(std::max(1, qRound(font.print->points() * kTwipsPerPoint * scale)));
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
    const int copies = copiesByHand ? m_settings.copies : 1;
    const bool collate = m_settings.copyHandling == 1;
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
    PdfDocument document;
    // Per font of the pages: its number in the document, and the character of each glyph for the text maps.
    std::vector<int> faces(m_fonts.size(), -2);
    std::vector<QHash<quint32, char16_t>> characters(m_fonts.size());
    auto faceOf = [&](quint32 font) {
        if (faces[font] == -2) {
            const PrintFont& f = *m_fonts[font]->print;
            faces[font] = f.raw().isValid() ? document.face(f.raw()) : -1;
            characters[font] = f.characters();
        }
        return faces[font];
    };
    for (int number = from; number <= to; ++number) {
        document.startPage();
        const Page& p = m_pages[number - 1];
        for (const Op& op : p.ops) {
            switch (op.kind) {
            case Op::Run: {
                const int face = faceOf(op.font);
                const double points = m_fonts[op.font]->print->points();
                for (quint32 i = 0; i < op.count; ++i) {
                    const PageGlyph& g = p.glyphs[op.first + i];
                    document.glyph(face, points, op.colour, g.x, op.y1, g.index, characters[op.font].value(g.index));
                }
                break;
            }
            case Op::Text: {
                const PrintFont& f = *m_fonts[op.font]->print;
                const QString& text = p.texts[op.first];
                QRawFont raw;
                quint32 index = 0;
                if (!text.isEmpty() && f.fallbackGlyph(text[0], raw, index))
                    document.glyph(document.face(raw), f.points(), op.colour, op.x1, op.y1, index, text[0].unicode());
                break;
            }
            case Op::Box:
                document.rectangle(op.x1, op.y1, op.x2, op.y2, op.style == 1, op.colour, kLineWidth);
                break;
            }
        }
    }
    document.finishPage();
    QString error;
    if (!PdfPrintControl::writePdf(document, path, 1, document.pageCount(), m_settings.copies,
            m_settings.copyHandling == 1, paperSize(), m_documentName, error))
        return fail(error);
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
    printer.setPageLayout(letterLayout(m_settings.orientation));
    printer.setDocName(m_documentName);
    printer.setCopyCount(m_settings.copies);
    printer.setCollateCopies(m_settings.copyHandling == 1);
    const bool byHand = m_settings.copies > 1 && !printer.supportsMultipleCopies();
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
