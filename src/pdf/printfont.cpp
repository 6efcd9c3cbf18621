#include "pdf/printfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace {

constexpr double kTwipsPerPoint = 20;

// The same family and style in a file of tables (TrueType or OpenType), where the font system picked a
// PostScript Type 1 file, as it may for Courier: only a font of tables can be embedded as a subset, and
// printers, preview and PDF must all draw and measure with the one font.
QRawFont tablesFontLike(const QRawFont& raw)
{
    QRawFont found;
    FcPattern* pattern = FcPatternCreate();
    const QByteArray family = raw.familyName().toUtf8();
    const QByteArray style = raw.styleName().toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    for (int i = 0; set && i < set->nfont && !found.isValid(); ++i) {
        FcChar8* file = nullptr;
        FcChar8* format = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch
            || FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch)
            continue;
        const QByteArray kind(reinterpret_cast<const char*>(format));
        if (kind != "TrueType" && kind != "CFF")
            continue;
        QRawFont candidate(
            QString::fromUtf8(reinterpret_cast<const char*>(file)), raw.pixelSize(), QFont::PreferNoHinting);
        if (candidate.isValid() && !candidate.fontTable("head").isEmpty())
            found = candidate;
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

QStringList CourierStandIns()
{
    // The TrueType ones first: they load fast and embed as they are.
    return {QStringLiteral("Liberation Mono"), QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono")};
}

QString PrintFaceFamily(const QString& name)
{
    // By the installed families' names only: asking the font database about a family makes fontconfig
    // resolve the name as an alias, which costs about as much as loading a face.
    static const QStringList installed = QFontDatabase::families();
    const auto has = [](const QString& family) { return installed.contains(family, Qt::CaseInsensitive); };
    if (has(name) || name.trimmed().compare(QStringLiteral("Courier"), Qt::CaseInsensitive) != 0)
        return name;
    for (const QString& face : CourierStandIns()) {
        if (has(face))
            return face;
    }
    return name;
}

PrintFont::PrintFont(const QString& name, double points, bool bold)
    : m_name(name)
    , m_points(points)
    , m_bold(bold)
    , m_font(PrintFaceFamily(name))
{
    m_font.setBold(bold);
    m_font.setHintingPreference(QFont::PreferNoHinting);
    m_font.setStyleStrategy(QFont::PreferOutline);
    m_font.setPixelSize(std::max(1, qRound(points * kTwipsPerPoint)));
    m_raw = QRawFont::fromFont(m_font);
    if (m_raw.isValid()) {
        m_raw.setPixelSize(points * kTwipsPerPoint);
        if (m_raw.fontTable("head").isEmpty()) {
            const QRawFont tables = tablesFontLike(m_raw);
            if (tables.isValid())
                m_raw = tables;
        }
    }
    m_ascent = m_raw.isValid() ? m_raw.ascent() : QFontMetricsF(m_font).ascent();
}

const PrintFont::Glyph& PrintFont::glyph(QChar c)
{
    Glyph& g = c.unicode() < 256 ? m_latin[c.unicode()] : m_other[c.unicode()];
    if (g.kind != 0)
        return g;
    if (drawsNothing(c)) {
        g.kind = 3;
        return g;
    }
    quint32 index = 0;
    int count = 1;
    if (m_raw.isValid() && m_raw.glyphIndexesForChars(&c, 1, &index, &count) && count == 1 && index != 0) {
        QPointF advance;
        m_raw.advancesForGlyphIndexes(&index, &advance, 1, QRawFont::UseDesignMetrics);
        g.index = index;
        g.advance = static_cast<float>(advance.x());
        g.kind = 1;
    } else {
        g.advance = static_cast<float>(QFontMetricsF(m_font).horizontalAdvance(QString(c)));
        g.kind = 2;
    }
    return g;
}

bool PrintFont::fallbackGlyph(QChar c, QRawFont& font, quint32& index) const
{
    QTextLayout layout(QString(c), m_font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        if (!indexes.isEmpty() && indexes.constFirst() != 0 && run.rawFont().isValid()) {
            font = run.rawFont();
            index = indexes.constFirst();
            return true;
        }
    }
    return false;
}

QHash<quint32, char16_t> PrintFont::characters() const
{
    QHash<quint32, char16_t> out;
    for (std::size_t c = 0; c < m_latin.size(); ++c) {
        if (m_latin[c].kind == 1 && !out.contains(m_latin[c].index))
            out.insert(m_latin[c].index, char16_t(c));
    }
    for (auto it = m_other.cbegin(); it != m_other.cend(); ++it) {
        if (it->kind == 1 && !out.contains(it->index))
            out.insert(it->index, it.key());
    }
    return out;
}
