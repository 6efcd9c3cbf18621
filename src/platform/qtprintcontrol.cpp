#include "platform/qtprintcontrol.h"

#include "platform/modalrunner.h"
#include "platform/printpreviewview.h"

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
    // Whole twips are exact enough on paper and keep the PDF small.
    const float baseline = static_cast<float>(std::round(m_y + font.ascent));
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
            p.glyphs.push_back(PageGlyph{g.index, static_cast<float>(std::round(x))});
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

void QtPrintControl::paintPage(QPainter& painter, int number) const
{
    if (number < 1 || number > pageCount())
        return;
    const Page& p = m_pages[number - 1];
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (const Op& op : p.ops) {
        switch (op.kind) {
        case Op::Run: {
            const Font& font = *m_fonts[op.font];
            indexes.resize(op.count);
            positions.resize(op.count);
            for (quint32 i = 0; i < op.count; ++i) {
                const PageGlyph& g = p.glyphs[op.first + i];
                indexes[i] = g.index;
                positions[i] = QPointF(g.x, op.y1);
            }
            QGlyphRun run;
            run.setRawFont(font.raw);
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            painter.setPen(QColor(op.colour));
            painter.drawGlyphRun(QPointF(0, 0), run);
            break;
        }
        case Op::Text:
            painter.setFont(m_fonts[op.font]->font);
            painter.setPen(QColor(op.colour));
            painter.drawText(QPointF(op.x1, op.y1), p.texts[op.first]);
            break;
        case Op::Box: {
            const QRectF rect(QPointF(op.x1, op.y1), QPointF(op.x2, op.y2));
            if (op.style == 1) {
                painter.setPen(QPen(QColor(op.colour), kLineWidth));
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
    const int copies = copiesByHand ? m_copies : 1;
    const bool collate = m_copyHandling == 1;
    bool first = true;
    auto emitPage = [&](int number) {
        if (!first && !device.newPage())
            return false;
        first = false;
        paintPage(painter, number);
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
        writer.setResolution(1440);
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
    printer.setResolution(1440);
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
    // Pages are drawn in twips; a printer that keeps a resolution of its own gets them scaled.
    if (printer.resolution() != 1440)
        painter.scale(printer.resolution() / 1440.0, printer.resolution() / 1440.0);
    const bool painted = paintRange(printer, painter, from, to, byHand);
    painter.end();
    if (!painted || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("Printing on %1 failed.").arg(m_device));
    return true;
}
