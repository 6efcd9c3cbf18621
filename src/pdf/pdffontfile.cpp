#include "pdf/pdffontfile.h"

#include <hb-subset.h>
#include <hb.h>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

quint16 u16(const QByteArray& table, qsizetype at)
{
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 s16(const QByteArray& table, qsizetype at)
{
    return static_cast<qint16>(u16(table, at));
}

quint32 u32(const QByteArray& table, qsizetype at)
{
    return at + 4 <= table.size() ? qFromBigEndian<quint32>(table.constData() + at) : 0;
}

// The tables a PDF's font program needs; layout and hinting tables are left out.
constexpr std::array<const char*, 10> kTables{
    "CFF ", "OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name"};

// The font as one sfnt file, built from its tables (which is all the font system gives of it).
QByteArray sfntOf(const QRawFont& font, bool& cff)
{
    struct Table {
        const char* tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    for (const char* tag : kTables) {
        QByteArray data = font.fontTable(tag);
        if (!data.isEmpty())
            tables.push_back({tag, std::move(data)});
    }
    cff = std::any_of(tables.begin(), tables.end(), [](const Table& t) { return std::strcmp(t.tag, "CFF ") == 0; });
    const quint16 count = quint16(tables.size());
    quint16 power = 1;
    quint16 log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    auto put16 = [&](quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        out.append(b, 2);
    };
    auto put32 = [&](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        out.append(b, 4);
    };
    put32(cff ? 0x4F54544F : 0x00010000);
    put16(count);
    put16(quint16(power * 16));
    put16(log);
    put16(quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * quint32(count);
    for (const Table& t : tables) {
        out.append(t.tag, 4);
        quint32 sum = 0;
        for (qsizetype i = 0; i < t.data.size(); i += 4) {
            char word[4] = {0, 0, 0, 0};
            std::memcpy(word, t.data.constData() + i, size_t(std::min<qsizetype>(4, t.data.size() - i)));
            sum += qFromBigEndian<quint32>(word);
        }
        put32(sum);
        put32(offset);
        put32(quint32(t.data.size()));
        offset += (quint32(t.data.size()) + 3) & ~3u;
    }
    for (const Table& t : tables) {
        out += t.data;
        out.append((4 - t.data.size() % 4) % 4, '\0');
    }
    return out;
}

// The PostScript name from the name table, with only the characters a PDF name may hold as they are.
QByteArray postScriptName(const QRawFont& font)
{
    const QByteArray name = font.fontTable("name");
    const quint16 count = u16(name, 2);
    const quint16 strings = u16(name, 4);
    QByteArray found;
    for (quint16 i = 0; i < count && found.isEmpty(); ++i) {
        const qsizetype r = 6 + 12 * qsizetype(i);
        if (u16(name, r + 6) != 6)
            continue;
        const quint16 platform = u16(name, r);
        const quint16 length = u16(name, r + 8);
        const qsizetype at = qsizetype(strings) + u16(name, r + 10);
        if (at + length > name.size())
            continue;
        if (platform == 1) {
            found = name.mid(at, length);
        } else if (platform == 3 || platform == 0) {
            for (qsizetype k = 0; k + 1 < length; k += 2)
                found += char(u16(name, at + k) & 0x7F);
        }
    }
    if (found.isEmpty())
        found = (font.familyName() + u'-' + font.styleName()).toLatin1();
    QByteArray clean;
    for (char c : found) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            clean += c;
    }
    return clean.isEmpty() ? QByteArray("Font") : clean;
}

QByteArray number(double value)
{
    return QByteArray::number(qRound(value));
}

} // namespace

bool PdfFontFile::make(const QRawFont& font, const std::vector<float>& widths, QString& error)
{
    const QByteArray sfnt = sfntOf(font, m_cff);
    const QByteArray head = font.fontTable("head");
    const double unitsPerEm = u16(head, 18) > 0 ? u16(head, 18) : 1000;
    auto fail = [&](const char* why) {
        error = QStringLiteral("the font %1 cannot be embedded: %2")
                    .arg(font.familyName() + u' ' + font.styleName(), QString::fromLatin1(why));
        return false;
    };
    if (head.isEmpty() || (!m_cff && font.fontTable("glyf").isEmpty()))
        return fail("it has no outlines the PDF can hold");

    hb_blob_t* blob = hb_blob_create(
        sfnt.constData(), static_cast<unsigned>(sfnt.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) {
        hb_face_destroy(face);
        return fail("out of memory");
    }
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    for (std::size_t g = 0; g < widths.size(); ++g) {
        if (widths[g] >= 0)
            hb_set_add(glyphs, hb_codepoint_t(g));
    }
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t* subset = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    hb_face_destroy(face);
    if (!subset)
        return fail("the subset could not be made");
    hb_blob_t* made = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(made, &length);
    m_program = QByteArray(data, qsizetype(length));
    hb_blob_destroy(made);
    hb_face_destroy(subset);
    if (m_program.isEmpty())
        return fail("the subset came out empty");

    // The tag is the same for the same glyphs of the same font, so the same report gives the same file.
    const QByteArray psName = postScriptName(font);
    quint32 hash = 2166136261u;
    auto mix = [&](quint32 v) { hash = (hash ^ v) * 16777619u; };
    for (char c : psName)
        mix(quint8(c));
    for (std::size_t g = 0; g < widths.size(); ++g) {
        if (widths[g] >= 0)
            mix(quint32(g));
    }
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        tag += char('A' + hash % 26);
        hash /= 26;
    }
    m_name = tag + '+' + psName;

    const QByteArray hhea = font.fontTable("hhea");
    const QByteArray post = font.fontTable("post");
    const QByteArray os2 = font.fontTable("OS/2");
    auto scaled = [&](double units) { return number(units * 1000 / unitsPerEm); };
    const double italicAngle = double(qint32(u32(post, 4))) / 65536.0;
    int flags = 4;
    if (u32(post, 12) != 0)
        flags |= 1;
    if (italicAngle != 0)
        flags |= 64;
    const double ascent = s16(hhea, 4);
    const double descent = s16(hhea, 6);
    const double capHeight = u16(os2, 0) >= 2 && os2.size() >= 90 ? s16(os2, 88) : ascent;
    m_descriptor = "/Flags " + QByteArray::number(flags) + "/FontBBox[" + scaled(s16(head, 36)) + ' '
        + scaled(s16(head, 38)) + ' ' + scaled(s16(head, 40)) + ' ' + scaled(s16(head, 42)) + "]/ItalicAngle "
        + QByteArray::number(italicAngle, 'f', 2) + "/Ascent " + scaled(ascent) + "/Descent " + scaled(descent)
        + "/CapHeight " + scaled(capHeight) + "/StemV 80";
    return true;
}
