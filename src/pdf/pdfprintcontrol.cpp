#include "pdf/pdfprintcontrol.h"

#include "util/files.h"

#include <QDir>

#include <algorithm>

namespace {

constexpr double kLetterWidth = 8.5 * 1440;
constexpr double kLetterHeight = 11 * 1440;
constexpr double kLineWidth = kBoxLineWidth;
// The page grid's origin on the paper, the same across and down.
constexpr double kOrigin = kPrintableMargin + kPrintInset;

} // namespace

PdfPrintControl::PdfPrintControl() = default;

PdfPrintControl::~PdfPrintControl() = default;

QString PdfPrintControl::deviceName()
{
    return QStringLiteral("PDF file");
}

bool PdfPrintControl::setDevice(const QString& name)
{
    return name == deviceName() ? m_settings.take() : m_settings.refuse();
}

bool PdfPrintControl::setFontName(const QString& name)
{
    m_font.reset();
    return m_settings.setFontName(name);
}

bool PdfPrintControl::setFontSize(double points)
{
    m_font.reset();
    return m_settings.setFontSize(points);
}

void PdfPrintControl::setFontBold(bool bold)
{
    m_font.reset();
    m_settings.bold = bold;
}

PdfPrintControl::Font& PdfPrintControl::currentFont()
{
    if (m_font)
        return m_fonts[*m_font];
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        const PrintFont& f = *m_fonts[i].font;
        if (f.name() == m_settings.fontName && f.points() == m_settings.fontSize && f.bold() == m_settings.bold) {
            m_font = i;
            return m_fonts[i];
        }
    }
    Font f;
    f.font = std::make_unique<PrintFont>(m_settings.fontName, m_settings.fontSize, m_settings.bold);
    if (f.font->raw().isValid())
        f.face = m_document.face(f.font->raw());
    m_fonts.push_back(std::move(f));
    m_font = m_fonts.size() - 1;
    return m_fonts.back();
}

double PdfPrintControl::textWidth(QStringView text)
{
    PrintFont& font = *currentFont().font;
    double width = 0;
    for (QChar c : text)
        width += font.glyph(c).advance;
    return width;
}

void PdfPrintControl::printText(QStringView text)
{
    Font& f = currentFont();
    PrintFont& font = *f.font;
    const double baseline = kOrigin + m_y + font.ascent();
    double x = kOrigin + m_x;
    for (QChar c : text) {
        const PrintFont::Glyph& g = font.glyph(c);
        if (g.kind == 1) {
            m_document.glyph(f.face, font.points(), m_settings.colour, x, baseline, g.index, c.unicode());
        } else if (g.kind == 2) {
            auto it = f.fallbacks.find(c.unicode());
            if (it == f.fallbacks.end()) {
                QRawFont raw;
                quint32 index = 0;
                std::pair<int, quint32> found{-1, 0};
                if (font.fallbackGlyph(c, raw, index))
                    found = {m_document.face(raw), index};
                it = f.fallbacks.insert(c.unicode(), found);
            }
            if (it->first >= 0)
                m_document.glyph(it->first, font.points(), m_settings.colour, x, baseline, it->second, c.unicode());
        }
        x += g.advance;
    }
    m_x = x - kOrigin;
}

void PdfPrintControl::drawRectangle(double x1, double y1, double x2, double y2)
{
    const double m = kOrigin;
    m_document.rectangle(x1 + m, y1 + m, x2 + m, y2 + m, m_boxStyle == 1, m_settings.colour, kLineWidth);
}

void PdfPrintControl::startDoc()
{
    m_document.clear();
    m_document.startPage();
    m_x = m_y = 0;
    m_currentPage = 1;
}

void PdfPrintControl::newPage()
{
    m_document.startPage();
    m_x = m_y = 0;
}

bool PdfPrintControl::endDoc()
{
    m_document.finishPage();
    if (m_preview)
        return true;
    return printPages(1, pageCount());
}

void PdfPrintControl::abortDoc()
{
    m_document.clear();
    m_currentPage = 1;
}

void PdfPrintControl::setCurrentPage(int page)
{
    m_currentPage = std::clamp(page, 1, std::max(1, pageCount()));
}

QSizeF PdfPrintControl::paperSize() const
{
    return m_settings.orientation == 2 ? QSizeF(kLetterHeight, kLetterWidth) : QSizeF(kLetterWidth, kLetterHeight);
}

bool PdfPrintControl::printPages(int from, int to)
{
    m_error.clear();
    from = std::max(from, 1);
    to = std::min(to, pageCount());
    if (from > to)
        return true;
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("No PDF file was named to print to.");
        return false;
    }
    return writePdf(m_document, m_path, from, to, m_settings.copies, m_settings.copyHandling == 1, paperSize(),
        m_documentName, m_error);
}

bool PdfPrintControl::writePdf(const PdfDocument& document, const QString& path, int from, int to, int copies,
    bool collate, QSizeF paper, const QString& title, QString& error)
{
    std::vector<int> pages;
    if (collate) {
        for (int c = 0; c < copies; ++c) {
            for (int p = from; p <= to; ++p)
                pages.push_back(p - 1);
        }
    } else {
        for (int p = from; p <= to; ++p)
            pages.insert(pages.end(), std::size_t(copies), p - 1);
    }
    const QString shown = QDir::toNativeSeparators(path);
    // Flushed, synced and checked before it takes the old file's place: on a full disk the old PDF stays.
    QString why;
    const bool ok = SaveHostFileAtomically(
        path, [&](QIODevice& file) { return document.write(file, pages, paper, title, why); }, &error, shown);
    if (!ok && !why.isEmpty())
        error = QStringLiteral("Could not write the PDF file %1: %2.").arg(shown, why);
    else if (const QString plain = QStringLiteral("Could not write "); !ok && error.startsWith(plain))
        error.insert(plain.size(), QStringLiteral("the PDF file "));
    return ok;
}
