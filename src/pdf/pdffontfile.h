#pragma once

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <vector>

// The subset of one font that a PDF embeds: only the glyphs used, each under its own glyph number, so that
// the text can name glyphs by number before the subset is made. Made with HarfBuzz's subsetter from the
// font's tables as the font system loaded them.
class PdfFontFile {
public:
    // `widths` holds an entry for each glyph number up to the highest used, below 0 for those not used.
    bool make(const QRawFont& font, const std::vector<float>& widths, QString& error);

    // The font program: TrueType outlines, or an OpenType font with compact (CFF) outlines.
    const QByteArray& program() const { return m_program; }
    bool isCff() const { return m_cff; }
    // A tag of six capitals that names this subset, a plus sign and the font's PostScript name.
    const QByteArray& subsetName() const { return m_name; }
    // The font descriptor's entries after its name: flags, box, angle, ascent, descent, cap height, stem.
    const QByteArray& descriptorEntries() const { return m_descriptor; }

private:
    QByteArray m_program;
    QByteArray m_name;
    QByteArray m_descriptor;
    bool m_cff = false;
};
