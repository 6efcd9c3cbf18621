#pragma once

#include "pdf/printfont.h"
#include "pdf/printsettings.h"
#include "widgets/viewableprintcontrol.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QRawFont>
#include <QRgb>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ModalRunner;
class QPainter;
class QPagedPaintDevice;

// The print and preview control over Qt's printing. Pages are kept as a compact list of glyph runs (one a
// line, each glyph with its own position), fallback texts for characters the font lacks, and rectangles, all
// in twips; they are painted when a page is shown or printed. Printing goes through QPrinter, converting
// twips to the device's dots; the "PDF file" device hands the same glyphs at the same places to the report
// PDF writer. Letter paper.
class QtPrintControl : public QObject, public ViewablePrintControl {
    Q_OBJECT
public:
    explicit QtPrintControl(ModalRunner* modal = nullptr, QObject* parent = nullptr);
    ~QtPrintControl() override;

    static QString pdfDeviceName();

    // The "PDF file" device writes this host path without asking; empty (the default) asks where with a
    // file dialog at each print.
    void setPdfOutputPath(const QString& hostPath) { m_pdfPath = hostPath; }
    // Told each failure of printing, as a sentence for the user.
    void setErrorReporter(std::function<void(const QString&)> report) { m_report = std::move(report); }

    QStringList devices() const override;
    QString device() const override { return m_device; }
    bool setDevice(const QString& name) override;
    int copies() const override { return m_settings.copies; }
    bool setCopies(int copies) override { return m_settings.setCopies(copies); }
    int copyHandling() const override { return m_settings.copyHandling; }
    bool setCopyHandling(int value) override { return m_settings.setCopyHandling(value); }
    int orientation() const override { return m_settings.orientation; }
    bool setOrientation(int value) override;
    int status() const override { return m_settings.status; }

    QString fontName() const override { return m_settings.fontName; }
    bool setFontName(const QString& name) override;
    double fontSize() const override { return m_settings.fontSize; }
    bool setFontSize(double points) override;
    bool fontBold() const override { return m_settings.bold; }
    void setFontBold(bool bold) override;
    PrintColour textColour() const override { return m_settings.textColour(); }
    void setTextColour(PrintColour colour) override { m_settings.setTextColour(colour); }

    double currentX() const override { return m_x; }
    double currentY() const override { return m_y; }
    void setCurrentX(double twips) override { m_x = twips; }
    void setCurrentY(double twips) override { m_y = twips; }

    void printText(QStringView text) override;
    double textWidth(QStringView text) override;
    void setBoxStyle(int style) override { m_boxStyle = style; }
    void drawRectangle(double x1, double y1, double x2, double y2) override;

    void setDocumentName(const QString& name) override { m_documentName = name; }
    void startDoc() override;
    void newPage() override;
    bool endDoc() override;
    void abortDoc() override;

    bool preview() const override { return m_preview; }
    void setPreview(bool on) override { m_preview = on; }
    int pageCount() const override { return static_cast<int>(m_pages.size()); }
    int currentPage() const override { return m_currentPage; }
    void setCurrentPage(int page) override;
    int displayMode() const override { return m_displayMode; }
    void setDisplayMode(int mode) override;

    bool printPages(int from, int to) override;
    QString errorText() const override { return m_error; }
    double printableHeight() const override { return m_printable.height(); }

    void setKeptValue(int dispatchId, double value) override { m_kept.insert(dispatchId, value); }
    double keptValue(int dispatchId) const override { return m_kept.value(dispatchId); }

    QWidget* createView(QWidget* parent) override;

    // The paper in twips, as the orientation turns it.
    QSizeF paperSize() const;
    // Paints page `page` (from 1) with the painter's units in twips.
    void paintPage(QPainter& painter, int page) const { paintPage(painter, page, 1, false); }
    // Memory held by the kept pages, in bytes.
    std::size_t documentBytes() const;

signals:
    void documentChanged();
    void pageShownChanged();

private:
    // The page grid's area on the paper, in twips, for the current device: the printable area (at least the
    // printable margin in from each edge, more where the printer's own margins are wider) less the inset.
    QRectF printableArea() const;
    struct Font {
        std::unique_ptr<PrintFont> print;
        // The raw font and the fallback font at a device's size, made when first printed on it.
        mutable QRawFont deviceRaw;
        mutable QFont deviceFont;
        mutable double deviceScale = 0;
    };
    struct Op {
        enum Kind : quint8 { Run, Text, Box };
        Kind kind;
        quint8 style;
        quint32 font;
        QRgb colour;
        float x1, y1, x2, y2;
        // Run: glyphs first .. first + count; Text: index into texts.
        quint32 first;
        quint32 count;
    };
    struct PageGlyph {
        quint32 index;
        float x;
    };
    struct Page {
        std::vector<Op> ops;
        std::vector<PageGlyph> glyphs;
        std::vector<QString> texts;
    };

    Font& currentFont();
    Page& page();
    bool fail(const QString& error);
    QString askPdfPath();
    // `scale` is device units per twip; with `whole`, positions are rounded to whole device units.
    void paintPage(QPainter& painter, int page, double scale, bool whole) const;
    bool paintRange(QPagedPaintDevice& device, QPainter& painter, int from, int to, bool copiesByHand);
    bool printToPdf(int from, int to);
    bool printToPrinter(int from, int to);

    ModalRunner* m_modal;
    QString m_pdfPath;
    std::function<void(const QString&)> m_report;

    QString m_device;
    // The page grid's area in the document being built: its top left corner is the print origin.
    QRectF m_printable;
    mutable QHash<QString, QRectF> m_printableAreas;
    PrintSettings m_settings;
    double m_x = 0;
    double m_y = 0;
    int m_boxStyle = 1;
    QString m_documentName;
    bool m_preview = false;
    int m_currentPage = 1;
    int m_displayMode = 3;
    QString m_error;
    QHash<int, double> m_kept;

    std::vector<std::unique_ptr<Font>> m_fonts;
    std::optional<quint32> m_font;
    std::vector<Page> m_pages;
};
