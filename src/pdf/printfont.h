#pragma once

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <array>

// Faces with Courier's character widths, the first installed of them standing in for Courier, which
// few systems have: the same face in every program, whatever the font system's own choice would be.
QStringList CourierStandIns();
// The installed family that prints for a font name: the name itself when installed, Courier's stand-in
// for Courier, else the name, for the font system to match.
QString PrintFaceFamily(const QString& name);

// A report font as every print control resolves and measures it, so that the preview, the printers and
// the PDF agree on each glyph's width. Sizes are in twips: the raw font is set to the font size in twips.
class PrintFont {
public:
    struct Glyph {
        quint32 index = 0;
        float advance = 0;
        // 0 unknown yet, 1 drawn from the raw font, 2 drawn by a fallback font, 3 nothing drawn.
        quint8 kind = 0;
    };

    PrintFont(const QString& name, double points, bool bold);

    const QString& name() const { return m_name; }
    double points() const { return m_points; }
    bool bold() const { return m_bold; }
    const QFont& font() const { return m_font; }
    // Invalid where the font system found no outline font.
    const QRawFont& raw() const { return m_raw; }
    // From the top of a text to its baseline, in twips.
    double ascent() const { return m_ascent; }

    const Glyph& glyph(QChar c);
    // Where the font lacks the character: the font and glyph the font system falls back to, if any.
    bool fallbackGlyph(QChar c, QRawFont& font, quint32& index) const;

    // The character of each glyph looked up so far in this font.
    QHash<quint32, char16_t> characters() const;

    static bool drawsNothing(QChar c) { return c.category() == QChar::Other_Control || c.isSurrogate(); }

private:
    QString m_name;
    double m_points;
    bool m_bold;
    QFont m_font;
    QRawFont m_raw;
    double m_ascent;
    std::array<Glyph, 256> m_latin{};
    QHash<char16_t, Glyph> m_other;
};
