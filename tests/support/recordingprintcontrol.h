#pragma once

#include "platform/printcontrol.h"

#include <QMap>

#include <vector>

// A print control that keeps what was drawn, page by page, as numbers in twips. Widths are a fixed table
// so that tests can compute positions by hand: 100 twips a character at 10 points, narrow characters
// (i l . , ') 40, wide ones (M W) 180, scaled with the font size.
template <class Base = PrintControl> class RecordingControlOn : public Base {
public:
    struct Text {
        int page;
        double x;
        double y;
        QString text;
        QString font;
        double size;
        bool bold;
        PrintColour colour;
    };
    struct Box {
        int page;
        double x1, y1, x2, y2;
        int style;
    };
    struct Print {
        int from;
        int to;
        int copies;
        QString device;
    };

    static double widthAt10(QChar c)
    {
        switch (c.unicode()) {
        case u'i':
        case u'l':
        case u'.':
        case u',':
        case u'\'':
            return 40;
        case u'M':
        case u'W':
            return 180;
        default:
            return 100;
        }
    }

    QStringList devices() const override { return deviceList; }
    QString device() const override { return m_device; }
    bool setDevice(const QString& name) override
    {
        deviceCalls << name;
        if (!deviceList.contains(name))
            return refuse();
        m_device = name;
        return take();
    }
    int copies() const override { return m_copies; }
    bool setCopies(int c) override
    {
        if (c < 1 || c > maxCopies)
            return refuse();
        m_copies = c;
        return take();
    }
    int copyHandling() const override { return m_copyHandling; }
    bool setCopyHandling(int v) override
    {
        m_copyHandling = v;
        copyHandlingCalls.push_back(v);
        return take();
    }
    int orientation() const override { return m_orientation; }
    bool setOrientation(int v) override
    {
        if (v != 1 && v != 2)
            return refuse();
        m_orientation = v;
        return take();
    }
    int status() const override { return m_status; }

    QString fontName() const override { return m_font; }
    bool setFontName(const QString& name) override
    {
        if (name.trimmed().isEmpty() || refusedFonts.contains(name))
            return refuse();
        m_font = name;
        return take();
    }
    double fontSize() const override { return m_size; }
    bool setFontSize(double points) override
    {
        if (!(points > 0))
            return refuse();
        m_size = points;
        return take();
    }
    bool fontBold() const override { return m_bold; }
    void setFontBold(bool b) override { m_bold = b; }
    PrintColour textColour() const override { return m_colour; }
    void setTextColour(PrintColour c) override { m_colour = c; }

    double currentX() const override { return m_x; }
    double currentY() const override { return m_y; }
    void setCurrentX(double x) override { m_x = x; }
    void setCurrentY(double y) override { m_y = y; }

    void printText(QStringView text) override
    {
        texts.push_back({m_pages, m_x, m_y, text.toString(), m_font, m_size, m_bold, m_colour});
        m_x += textWidth(text);
    }
    double textWidth(QStringView text) override
    {
        double w = 0;
        for (QChar c : text)
            w += widthAt10(c) * m_size / 10;
        return w;
    }
    void setBoxStyle(int style) override { m_boxStyle = style; }
    void drawRectangle(double x1, double y1, double x2, double y2) override
    {
        boxes.push_back({m_pages, x1, y1, x2, y2, m_boxStyle});
    }

    void setDocumentName(const QString& name) override { documentName = name; }
    void startDoc() override
    {
        ++starts;
        texts.clear();
        boxes.clear();
        m_pages = 1;
        m_x = m_y = 0;
    }
    void newPage() override
    {
        ++m_pages;
        m_x = m_y = 0;
    }
    bool endDoc() override
    {
        ++ends;
        if (!m_preview)
            return printPages(1, m_pages);
        return true;
    }
    void abortDoc() override
    {
        ++aborts;
        texts.clear();
        boxes.clear();
        m_pages = 0;
    }

    bool preview() const override { return m_preview; }
    void setPreview(bool on) override { m_preview = on; }
    int pageCount() const override { return m_pages; }
    int currentPage() const override { return m_page; }
    void setCurrentPage(int p) override { m_page = p; }
    int displayMode() const override { return m_mode; }
    void setDisplayMode(int m) override { m_mode = m; }

    bool printPages(int from, int to) override
    {
        prints.push_back({from, to, m_copies, m_device});
        return true;
    }
    QString errorText() const override { return {}; }
    double printableHeight() const override { return printable; }

    void setKeptValue(int id, double v) override { kept[id] = v; }
    double keptValue(int id) const override { return kept.value(id); }

    // Test set-up: a control with pages already built, as after endDoc().
    void buildPages(int n)
    {
        startDoc();
        m_pages = n;
        m_preview = true;
    }
    std::vector<Text> textsOn(int page) const
    {
        std::vector<Text> list;
        for (const Text& t : texts) {
            if (t.page == page)
                list.push_back(t);
        }
        return list;
    }
    // The characters of one page at one vertical position, joined.
    QString lineAt(int page, double y) const
    {
        QString s;
        for (const Text& t : texts) {
            if (t.page == page && t.y == y)
                s += t.text;
        }
        return s;
    }

    QStringList deviceList{QStringLiteral("Office Laser"), QStringLiteral("Label Printer"), QStringLiteral("PDF file")};
    QStringList refusedFonts;
    int maxCopies = 99;
    std::vector<Text> texts;
    std::vector<Box> boxes;
    // What printableHeight() tells: 0, not known, unless a test sets a printer's.
    double printable = 0;
    std::vector<Print> prints;
    std::vector<int> copyHandlingCalls;
    QStringList deviceCalls;
    QMap<int, double> kept;
    QString documentName;
    int starts = 0;
    int ends = 0;
    int aborts = 0;

private:
    bool refuse()
    {
        m_status = 1;
        return false;
    }
    bool take()
    {
        m_status = 0;
        return true;
    }

    QString m_device = QStringLiteral("Office Laser");
    int m_copies = 1;
    int m_copyHandling = 0;
    int m_orientation = 1;
    int m_status = 0;
    QString m_font = QStringLiteral("Arial");
    double m_size = 10;
    bool m_bold = false;
    PrintColour m_colour;
    double m_x = 0;
    double m_y = 0;
    int m_boxStyle = 0;
    int m_pages = 0;
    bool m_preview = false;
    int m_page = 1;
    int m_mode = 3;
};

using RecordingPrintControl = RecordingControlOn<PrintControl>;
