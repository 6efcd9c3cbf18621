#include "pdf/pdfdocument.h"

#include "pdf/pdffontfile.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr double kTwipsPerPoint = 20;
// Fast compression: the text of a page compresses well at any level, and the time goes into it.
constexpr int kPageLevel = 3;

// A number with at most `decimals` decimals, without trailing zeros: what content streams are mostly made of,
// so it is written by hand rather than through a general formatter.
template <class Bytes> void appendNumber(Bytes& out, double value, int decimals)
{
    static constexpr long long kScale[] = {1, 10, 100, 1000, 10000};
    long long n = std::llround(value * double(kScale[decimals]));
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    const bool negative = n < 0;
    if (negative)
        n = -n;
    long long fraction = n % kScale[decimals];
    long long whole = n / kScale[decimals];
    int digits = decimals;
    while (digits > 0 && fraction % 10 == 0 && fraction != 0) {
        fraction /= 10;
        --digits;
    }
    if (fraction != 0) {
        for (int i = 0; i < digits; ++i) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative && n != 0)
        *--p = '-';
    out.append(p, end - p);
}

template <class Bytes> void appendColour(Bytes& out, QRgb colour, const char* op)
{
    appendNumber(out, qRed(colour) / 255.0, 3);
    out += ' ';
    appendNumber(out, qGreen(colour) / 255.0, 3);
    out += ' ';
    appendNumber(out, qBlue(colour) / 255.0, 3);
    out += ' ';
    out += op;
    out += '\n';
}

// Text as a PDF text string: UTF-16 with its byte order mark, in hexadecimal.
QByteArray textString(const QString& text)
{
    QByteArray out = "<FEFF";
    for (QChar c : text) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "%04X", c.unicode());
        out += hex;
    }
    return out + '>';
}

QByteArray Deflate(const char* data, std::size_t size, int level)
{
    QByteArray out;
    out.resize(qsizetype(compressBound(uLong(size))));
    uLongf length = uLongf(out.size());
    if (compress2(
            reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data), uLong(size), level)
        != Z_OK)
        return {};
    out.resize(qsizetype(length));
    // Pages are kept compressed until printed; the bound reserved for the output would treble that.
    out.squeeze();
    return out;
}

QByteArray Deflate(const QByteArray& data, int level)
{
    return Deflate(data.constData(), std::size_t(data.size()), level);
}

} // namespace

struct PdfDocument::Face {
    QString key;
    QRawFont raw; // at its units per em, so that advances come in font units
    double unitsPerEm = 1000;
    std::vector<float> widths; // thousandths of an em; below 0 where not used yet
    std::vector<char16_t> unicodes;
    // Text names a glyph by one byte: the glyphs of a font go, 256 at a time, into fonts of the PDF that
    // share the one embedded subset. By glyph: font * 256 + byte.
    std::vector<qint32> codes;
    std::vector<std::vector<quint32>> glyphsOfCodes;

    void use(quint32 index, char16_t unicode)
    {
        if (index >= widths.size()) {
            widths.resize(index + 1, -1);
            unicodes.resize(index + 1, 0);
            codes.resize(index + 1, -1);
        }
        if (widths[index] >= 0)
            return;
        QPointF advance;
        raw.advancesForGlyphIndexes(&index, &advance, 1, QRawFont::UseDesignMetrics);
        widths[index] = float(std::round(advance.x() * 1000 / unitsPerEm * 1000) / 1000);
        unicodes[index] = unicode;
        if (glyphsOfCodes.empty() || glyphsOfCodes.back().size() == 256)
            glyphsOfCodes.emplace_back();
        codes[index] = qint32((glyphsOfCodes.size() - 1) * 256 + glyphsOfCodes.back().size());
        glyphsOfCodes.back().push_back(index);
    }
};

// The content stream of the page being built, and the graphics state it has set so far.
class PdfDocument::Content {
public:
    struct RunGlyph {
        qint32 code; // font * 256 + byte
        float width; // thousandths of an em
        double x; // points
        char16_t unicode;
    };

    std::string bytes;
    bool inText = false;
    int face = -1;
    int font = -1;
    double size = 0;
    double spacing = 0;
    QRgb fill = qRgb(0, 0, 0);
    QRgb stroke = qRgb(0, 0, 0);
    double lineWidth = 1;

    int runFace = -1;
    double runSize = 0;
    QRgb runColour = 0;
    double runBaseline = 0;
    std::vector<RunGlyph> run;

    void reset()
    {
        bytes.clear();
        inText = false;
        face = font = -1;
        size = 0;
        spacing = 0;
        fill = stroke = qRgb(0, 0, 0);
        lineWidth = 1;
        runFace = -1;
        run.clear();
    }

    void number(double value, int decimals) { appendNumber(bytes, value, decimals); }

    void endText()
    {
        if (inText) {
            bytes += "ET\n";
            inText = false;
        }
    }

    void selectFont(int code)
    {
        bytes += "/F";
        number(runFace, 0);
        bytes += '_';
        number(code >> 8, 0);
        bytes += ' ';
        number(runSize, 3);
        bytes += " Tf\n";
        face = runFace;
        font = code >> 8;
        size = runSize;
    }

    void appendCode(int code)
    {
        const char b = char(code & 0xFF);
        switch (b) {
        case '(':
        case ')':
        case '\\':
            bytes += '\\';
            bytes += b;
            break;
        case '\r':
            bytes += "\\r";
            break;
        default:
            bytes += b;
        }
    }

    // The run of glyphs on one baseline as strings that the font's advances and a character spacing set
    // glyph by glyph where they belong. A new spacing goes in only where a glyph would land off its place:
    // never in a monospaced line, whose characters all stand a column apart. Text extraction counts the
    // spacing into each glyph's width, so it sees no gaps inside a word, where position adjustments
    // between glyphs would read as word breaks.
    void writeRun()
    {
        const std::size_t n = run.size();
        if (n == 0)
            return;
        if (!inText) {
            bytes += "BT\n";
            inText = true;
        }
        if (face != runFace || font != run[0].code >> 8 || size != runSize)
            selectFont(run[0].code);
        if (fill != runColour) {
            appendColour(bytes, runColour, "rg");
            fill = runColour;
        }
        bytes += "1 0 0 1 ";
        number(run[0].x, 3);
        bytes += ' ';
        number(-runBaseline, 3);
        bytes += " Tm";
        const double perUnit = runSize / 1000;
        // Where the gaps between glyphs differ, as in a proportional font on the column grid, the gaps
        // around narrow letters are wider than a word break and wide letters overlap: each word then
        // carries its text, so that extraction reads it whole where its glyphs stand.
        double narrowest = 0;
        double widest = 0;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double gap = run[i + 1].x - run[i].x - run[i].width * perUnit;
            narrowest = i == 0 ? gap : std::min(narrowest, gap);
            widest = i == 0 ? gap : std::max(widest, gap);
        }
        const bool wordTexts = widest - narrowest > kTolerance;
        double x = run[0].x;
        bool open = false;
        auto close = [&] {
            if (open) {
                bytes += ")Tj";
                open = false;
            }
        };
        for (std::size_t i = 0; i < n; ++i) {
            const RunGlyph& g = run[i];
            const bool blank = g.unicode == u' ';
            if (wordTexts && !blank && (i == 0 || run[i - 1].unicode == u' ')) {
                close();
                bytes += " /Span<</ActualText<FEFF";
                for (std::size_t k = i; k < n && run[k].unicode != u' '; ++k) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "%04X", unsigned(run[k].unicode ? run[k].unicode : 0xFFFD));
                    bytes += hex;
                }
                bytes += ">>>BDC";
            }
            if (g.code >> 8 != font) {
                close();
                bytes += '\n';
                selectFont(g.code);
            }
            const double advance = g.width * perUnit;
            if (i + 1 < n && std::abs(x + advance + spacing - run[i + 1].x) > kTolerance) {
                close();
                spacing = std::round((run[i + 1].x - x - advance) * 10000) / 10000;
                bytes += ' ';
                number(spacing, 4);
                bytes += " Tc";
            }
            if (!open) {
                bytes += '(';
                open = true;
            }
            appendCode(g.code);
            x += advance + spacing;
            if (wordTexts && !blank && (i + 1 == n || run[i + 1].unicode == u' ')) {
                close();
                bytes += " EMC";
            }
        }
        close();
        bytes += '\n';
        run.clear();
    }

    // How far a glyph may land from its place before the spacing is set anew, in points.
    static constexpr double kTolerance = 0.01;
};

PdfDocument::PdfDocument()
    : m_content(std::make_unique<Content>())
{
}

PdfDocument::~PdfDocument() = default;

void PdfDocument::clear()
{
    m_pages.clear();
    m_content->reset();
}

void PdfDocument::startPage()
{
    finishPage();
    m_content->reset();
    m_content->bytes.reserve(32 * 1024);
    m_pages.emplace_back();
}

void PdfDocument::finishPage()
{
    if (m_pages.empty() || !m_pages.back().isNull())
        return;
    flushRun();
    m_content->endText();
    m_pages.back() = Deflate(m_content->bytes.data(), m_content->bytes.size(), kPageLevel);
    if (m_pages.back().isNull())
        m_pages.back() = QByteArray("");
    m_content->reset();
}

int PdfDocument::face(const QRawFont& font)
{
    const QString key = font.familyName() + u'\n' + font.styleName() + u'\n' + QString::number(font.weight()) + u'\n'
        + QString::number(int(font.style()));
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (m_faces[i]->key == key)
            return int(i);
    }
    auto f = std::make_unique<Face>();
    f->key = key;
    f->raw = font;
    f->unitsPerEm = font.unitsPerEm() > 0 ? font.unitsPerEm() : 1000;
    f->raw.setPixelSize(f->unitsPerEm);
    m_faces.push_back(std::move(f));
    return int(m_faces.size() - 1);
}

void PdfDocument::glyph(
    int face, double points, QRgb colour, double x, double baseline, quint32 index, char16_t unicode)
{
    if (m_pages.empty())
        startPage();
    Content& c = *m_content;
    const double xPoints = x * (1 / kTwipsPerPoint);
    const double baselinePoints = baseline * (1 / kTwipsPerPoint);
    if (face != c.runFace || points != c.runSize || colour != c.runColour || baselinePoints != c.runBaseline
        || (!c.run.empty() && xPoints < c.run.back().x)) {
        c.writeRun();
        c.runFace = face;
        c.runSize = points;
        c.runColour = colour;
        c.runBaseline = baselinePoints;
    }
    Face& f = *m_faces[std::size_t(face)];
    if (index >= f.widths.size() || f.widths[index] < 0)
        f.use(index, unicode);
    c.run.push_back(Content::RunGlyph{f.codes[index], f.widths[index], xPoints, unicode});
}

void PdfDocument::flushRun()
{
    m_content->writeRun();
}

void PdfDocument::rectangle(double x1, double y1, double x2, double y2, bool outline, QRgb colour, double lineWidth)
{
    if (m_pages.empty())
        startPage();
    Content& c = *m_content;
    c.writeRun();
    c.endText();
    std::string& b = c.bytes;
    if (outline) {
        if (c.stroke != colour) {
            appendColour(b, colour, "RG");
            c.stroke = colour;
        }
        if (c.lineWidth != lineWidth / kTwipsPerPoint) {
            c.lineWidth = lineWidth / kTwipsPerPoint;
            appendNumber(b, c.lineWidth, 3);
            b += " w\n";
        }
    } else if (c.fill != colour) {
        appendColour(b, colour, "rg");
        c.fill = colour;
    }
    appendNumber(b, std::min(x1, x2) / kTwipsPerPoint, 3);
    b += ' ';
    appendNumber(b, -std::max(y1, y2) / kTwipsPerPoint, 3);
    b += ' ';
    appendNumber(b, std::abs(x2 - x1) / kTwipsPerPoint, 3);
    b += ' ';
    appendNumber(b, std::abs(y2 - y1) / kTwipsPerPoint, 3);
    b += outline ? " re S\n" : " re f\n";
}

namespace {

// Writes numbered objects and keeps their offsets for the cross-reference table.
class ObjectWriter {
public:
    explicit ObjectWriter(QIODevice& out)
        : m_out(out)
    {
        m_buffer.reserve(kFlushAt + 64 * 1024);
    }

    void setObjectCount(int count) { m_offsets.assign(std::size_t(count) + 1, -1); }
    void begin(int number)
    {
        m_offsets[std::size_t(number)] = m_written + m_buffer.size();
        appendNumber(m_buffer, number, 0);
        m_buffer += " 0 obj\n";
    }
    void end() { raw("\nendobj\n"); }
    void object(int number, const QByteArray& body)
    {
        begin(number);
        raw(body);
        end();
    }
    void stream(int number, const QByteArray& dictionaryEntries, const QByteArray& data)
    {
        begin(number);
        raw("<</Length ");
        appendNumber(m_buffer, double(data.size()), 0);
        raw(dictionaryEntries);
        raw(">>stream\n");
        raw(data);
        raw("\nendstream");
        end();
    }
    void raw(const QByteArray& bytes)
    {
        m_buffer += bytes;
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    void raw(const char* bytes) { raw(QByteArray::fromRawData(bytes, qsizetype(std::strlen(bytes)))); }
    QByteArray& buffer() { return m_buffer; }

    bool finish(int root, int info)
    {
        const qint64 xref = m_written + m_buffer.size();
        m_buffer += "xref\n0 ";
        appendNumber(m_buffer, double(m_offsets.size()), 0);
        m_buffer += "\n0000000000 65535 f \n";
        for (std::size_t i = 1; i < m_offsets.size(); ++i) {
            char line[40];
            std::snprintf(
                line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(std::max<qint64>(0, m_offsets[i])));
            m_buffer += line;
            if (m_buffer.size() >= kFlushAt)
                flush();
        }
        m_buffer += "trailer\n<</Size ";
        appendNumber(m_buffer, double(m_offsets.size()), 0);
        m_buffer += "/Root ";
        appendNumber(m_buffer, root, 0);
        m_buffer += " 0 R/Info ";
        appendNumber(m_buffer, info, 0);
        m_buffer += " 0 R>>\nstartxref\n";
        appendNumber(m_buffer, double(xref), 0);
        m_buffer += "\n%%EOF\n";
        flush();
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    void flush()
    {
        if (m_ok && m_out.write(m_buffer) != m_buffer.size())
            m_ok = false;
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    static constexpr qsizetype kFlushAt = 256 * 1024;
    QIODevice& m_out;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;
    bool m_ok = true;
};

QByteArray ref(int number)
{
    QByteArray out;
    appendNumber(out, number, 0);
    out += " 0 R";
    return out;
}

} // namespace

bool PdfDocument::write(
    QIODevice& out, const std::vector<int>& pages, QSizeF paperTwips, const QString& title, QString& error) const
{
    // Numbers: 1 catalogue, 2 page tree, 3 information, 4 resources, 5 the origin at the top left corner,
    // then for each font used three (the font with its widths, its descriptor, its program) and three for
    // each 256 of its glyphs (the font the text names, its byte to glyph map, its byte to text map), one a
    // page's content, one a printed page.
    std::vector<int> faces;
    std::vector<int> faceNumber;
    int next = 6;
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        if (!m_faces[i]->glyphsOfCodes.empty()) {
            faces.push_back(int(i));
            faceNumber.push_back(next);
            next += 3 + 3 * int(m_faces[i]->glyphsOfCodes.size());
        }
    }
    std::vector<int> printed;
    for (int p : pages) {
        if (p >= 0 && std::size_t(p) < m_pages.size())
            printed.push_back(p);
    }
    std::vector<int> contentNumber(m_pages.size(), 0);
    for (int p : printed) {
        if (p >= 0 && std::size_t(p) < m_pages.size() && contentNumber[std::size_t(p)] == 0)
            contentNumber[std::size_t(p)] = next++;
    }
    const int firstPage = next;
    next += int(printed.size());

    ObjectWriter w(out);
    w.setObjectCount(next - 1);
    w.raw("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");

    for (std::size_t p = 0; p < m_pages.size(); ++p) {
        if (contentNumber[p] != 0)
            w.stream(contentNumber[p], "/Filter/FlateDecode", m_pages[p].isEmpty() ? Deflate({}, 6) : m_pages[p]);
    }
    QByteArray mediaBox = "/MediaBox[0 0 ";
    appendNumber(mediaBox, paperTwips.width() / kTwipsPerPoint, 3);
    mediaBox += ' ';
    appendNumber(mediaBox, paperTwips.height() / kTwipsPerPoint, 3);
    mediaBox += ']';
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const int p = printed[i];
        QByteArray& b = w.buffer();
        w.begin(firstPage + int(i));
        b += "<</Type/Page/Parent 2 0 R/Resources 4 0 R/Contents[5 0 R ";
        b += ref(contentNumber[std::size_t(p)]);
        b += "]>>";
        w.end();
    }

    QByteArray fonts;
    for (std::size_t k = 0; k < faces.size(); ++k) {
        const Face& f = *m_faces[std::size_t(faces[k])];
        const int base = faceNumber[k];
        PdfFontFile file;
        if (!file.make(f.raw, f.widths, error))
            return false;
        const QByteArray name = '/' + file.subsetName();

        QByteArray widths = "[";
        for (std::size_t g = 0; g < f.widths.size(); ++g) {
            if (f.widths[g] < 0)
                continue;
            appendNumber(widths, double(g), 0);
            widths += '[';
            std::size_t e = g;
            for (; e < f.widths.size() && f.widths[e] >= 0; ++e) {
                if (e > g)
                    widths += ' ';
                appendNumber(widths, f.widths[e], 3);
            }
            widths += ']';
            g = e - 1;
        }
        widths += ']';
        w.object(base,
            QByteArray(file.isCff() ? "<</Type/Font/Subtype/CIDFontType0" : "<</Type/Font/Subtype/CIDFontType2")
                + "/BaseFont" + name + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                + "/FontDescriptor " + ref(base + 1) + "/W" + widths
                + (file.isCff() ? QByteArray() : QByteArray("/CIDToGIDMap/Identity")) + ">>");
        w.object(base + 1,
            "<</Type/FontDescriptor/FontName" + name + file.descriptorEntries()
                + (file.isCff() ? "/FontFile3 " : "/FontFile2 ") + ref(base + 2) + ">>");
        const QByteArray program = file.program();
        QByteArray programEntries = "/Filter/FlateDecode";
        if (file.isCff()) {
            programEntries += "/Subtype/OpenType";
        } else {
            programEntries += "/Length1 ";
            appendNumber(programEntries, double(program.size()), 0);
        }
        const QByteArray packed = Deflate(program, 6);
        if (packed.isNull()) {
            error = QStringLiteral("out of memory while embedding a font");
            return false;
        }
        w.stream(base + 2, programEntries, packed);

        for (std::size_t r = 0; r < f.glyphsOfCodes.size(); ++r) {
            const std::vector<quint32>& glyphs = f.glyphsOfCodes[r];
            const int number = base + 3 + 3 * int(r);
            QByteArray resource = "F";
            appendNumber(resource, faces[k], 0);
            resource += '_';
            appendNumber(resource, double(r), 0);
            fonts += '/' + resource + ' ' + ref(number);
            const QByteArray cmapName = "Bendario-" + resource;
            w.object(number,
                "<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding " + ref(number + 1) + "/DescendantFonts["
                    + ref(base) + "]/ToUnicode " + ref(number + 2) + ">>");

            auto cmap = [&](const QByteArray& system, const QByteArray& cmapNameLine, int type, const char* begin,
                            const char* finish, auto&& entry) {
                QByteArray text = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo"
                    + system + " def\n" + cmapNameLine + "/CMapType " + QByteArray::number(type)
                    + " def\n1 begincodespacerange\n<00><FF>\nendcodespacerange\n";
                for (std::size_t i = 0; i < glyphs.size(); i += 100) {
                    const std::size_t end = std::min(glyphs.size(), i + 100);
                    appendNumber(text, double(end - i), 0);
                    text += begin;
                    for (std::size_t c = i; c < end; ++c)
                        text += entry(c);
                    text += finish;
                }
                return text + "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
            };
            const QByteArray identity = "<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>";
            w.stream(number + 1,
                "/Type/CMap/CMapName/" + cmapName + "/CIDSystemInfo" + identity + "/Filter/FlateDecode",
                Deflate(cmap(identity, "/CMapName/" + cmapName + " def\n", 1, " begincidchar\n", "endcidchar\n",
                            [&](std::size_t c) {
                                char line[24];
                                std::snprintf(line, sizeof line, "<%02X> %u\n", unsigned(c), unsigned(glyphs[c]));
                                return QByteArray(line);
                            }),
                    6));
            w.stream(number + 2, "/Filter/FlateDecode",
                Deflate(cmap("<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>", "/CMapName/Adobe-Identity-UCS def\n", 2,
                            " beginbfchar\n", "endbfchar\n",
                            [&](std::size_t c) {
                                char line[24];
                                const char16_t u = f.unicodes[glyphs[c]];
                                std::snprintf(
                                    line, sizeof line, "<%02X><%04X>\n", unsigned(c), unsigned(u ? u : 0xFFFD));
                                return QByteArray(line);
                            }),
                    6));
        }
    }

    QByteArray kids = "<</Type/Pages/Count ";
    appendNumber(kids, double(printed.size()), 0);
    kids += mediaBox;
    kids += "/Kids[";
    for (std::size_t i = 0; i < printed.size(); ++i) {
        if (i > 0)
            kids += ' ';
        kids += ref(firstPage + int(i));
    }
    kids += "]>>";
    w.object(2, kids);
    w.object(1, "<</Type/Catalog/Pages 2 0 R>>");
    w.object(3,
        "<</Title" + textString(title) + "/Creator" + textString(QStringLiteral("Bendario")) + "/Producer"
            + textString(QStringLiteral("Bendario")) + ">>");
    w.object(4, "<</ProcSet[/PDF/Text]/Font<<" + fonts + ">>>>");
    QByteArray origin = "1 0 0 1 0 ";
    appendNumber(origin, paperTwips.height() / kTwipsPerPoint, 3);
    origin += " cm\n";
    w.stream(5, QByteArray(), origin);
    if (!w.finish(1, 3)) {
        error = out.errorString();
        return false;
    }
    return true;
}
