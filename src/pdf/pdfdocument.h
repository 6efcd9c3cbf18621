#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

// A PDF of text pages, built glyph by glyph at the positions a print control gives and written with each
// font embedded as a subset. Positions are in twips from the paper's top left corner. Each page's content
// is compressed when the page ends, so a long document holds little memory; a page printed in several
// copies is stored once. The text of a line is written as strings of the line's characters, blanks
// included, that the font's own advances and a character spacing set in place, so that it extracts as
// the line's text; where the glyphs stand unevenly, as a proportional font does on the column grid, each
// word also carries its text.
class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Drops every page; the fonts stay known.
    void clear();
    // Ends the page being built, if any, and starts the next one.
    void startPage();
    // Ends the page being built, if any.
    void finishPage();
    int pageCount() const { return static_cast<int>(m_pages.size()); }

    // The number under which glyphs of this font are given; the same for every size of one font.
    int face(const QRawFont& font);
    // A glyph with its origin at x and its baseline at `baseline`.
    void glyph(int face, double points, QRgb colour, double x, double baseline, quint32 index, char16_t unicode);
    void rectangle(double x1, double y1, double x2, double y2, bool outline, QRgb colour, double lineWidth);

    // Writes the given pages (from 0, a page as often as it is listed) on paper of `paperTwips`. False with
    // the reason when a font cannot be embedded or the device refuses the bytes.
    bool write(
        QIODevice& out, const std::vector<int>& pages, QSizeF paperTwips, const QString& title, QString& error) const;

private:
    struct Face;
    class Content;

    void flushRun();

    std::vector<std::unique_ptr<Face>> m_faces;
    std::vector<QByteArray> m_pages;
    std::unique_ptr<Content> m_content;
};
