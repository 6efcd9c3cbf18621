#pragma once

#include "pdf/pdfdocument.h"
#include "pdf/printfont.h"
#include "pdf/printsettings.h"
#include "platform/printcontrol.h"

#include <QHash>
#include <QRgb>

#include <memory>
#include <optional>
#include <vector>

// A print control whose one device, "PDF file", writes the document to a PDF file named beforehand: the
// command-line tool's control. It measures with the same fonts as the Qt print control, so a report lays
// out alike on both. Letter paper.
class PdfPrintControl : public PrintControl {
public:
    PdfPrintControl();
    ~PdfPrintControl() override;
    PdfPrintControl(const PdfPrintControl&) = delete;
    PdfPrintControl& operator=(const PdfPrintControl&) = delete;

    static QString deviceName();
    // The host path of the PDF file that printing writes, replaced whole.
    void setOutputPath(const QString& hostPath) { m_path = hostPath; }

    QStringList devices() const override { return {deviceName()}; }
    QString device() const override { return deviceName(); }
    bool setDevice(const QString& name) override;
    int copies() const override { return m_settings.copies; }
    bool setCopies(int copies) override { return m_settings.setCopies(copies); }
    int copyHandling() const override { return m_settings.copyHandling; }
    bool setCopyHandling(int value) override { return m_settings.setCopyHandling(value); }
    int orientation() const override { return m_settings.orientation; }
    bool setOrientation(int value) override { return m_settings.setOrientation(value); }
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
    int pageCount() const override { return m_document.pageCount(); }
    int currentPage() const override { return m_currentPage; }
    void setCurrentPage(int page) override;
    int displayMode() const override { return m_displayMode; }
    void setDisplayMode(int mode) override { m_displayMode = mode; }

    bool printPages(int from, int to) override;
    QString errorText() const override { return m_error; }
    double printableHeight() const override { return paperSize().height() - 2 * (kPrintableMargin + kPrintInset); }

    void setKeptValue(int dispatchId, double value) override { m_kept.insert(dispatchId, value); }
    double keptValue(int dispatchId) const override { return m_kept.value(dispatchId); }

    // The paper in twips, as the orientation turns it.
    QSizeF paperSize() const;

    // Writes pages `from` to `to` (from 1) of `document` to the host path, in `copies` copies, collated or
    // each page in all its copies before the next; the file is replaced only when the whole PDF is written.
    // False with a sentence for the user.
    static bool writePdf(const PdfDocument& document, const QString& path, int from, int to, int copies, bool collate,
        QSizeF paper, const QString& title, QString& error);

private:
    struct Font {
        std::unique_ptr<PrintFont> font;
        int face = -1;
        QHash<char16_t, std::pair<int, quint32>> fallbacks;
    };

    Font& currentFont();

    QString m_path;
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

    std::vector<Font> m_fonts;
    std::optional<std::size_t> m_font;
    PdfDocument m_document;
};
