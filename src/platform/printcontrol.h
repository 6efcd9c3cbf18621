#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// A colour of printed text, each part 0 to 255.
struct PrintColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const PrintColour&, const PrintColour&) = default;
};

// The print and preview control that the report engine draws on and the preview window pages through.
// The document is a list of pages of drawing operations; every position and distance is in twips
// (1440 to the inch) from the paper's top left corner. Printing a text leaves the vertical position where
// it was and moves the horizontal one to the text's end.
//
// A setting that the control refuses leaves the old value in force; the setter then returns false and
// status() is non-zero until the next setting is taken.
class PrintControl {
public:
    virtual ~PrintControl() = default;

    // The devices pages can be sent to, the system's default printer first.
    virtual QStringList devices() const = 0;
    virtual QString device() const = 0;
    // Takes only a name as listed; any other name keeps the current device.
    virtual bool setDevice(const QString& name) = 0;

    virtual int copies() const = 0;
    virtual bool setCopies(int copies) = 0;
    // 1: collated copies (1, 2, 3, 1, 2, 3); 0: each page in all its copies before the next.
    virtual int copyHandling() const = 0;
    virtual bool setCopyHandling(int value) = 0;
    // 1 portrait, 2 landscape.
    virtual int orientation() const = 0;
    virtual bool setOrientation(int value) = 0;
    // 0 when the latest setting was taken.
    virtual int status() const = 0;

    virtual QString fontName() const = 0;
    virtual bool setFontName(const QString& name) = 0;
    virtual double fontSize() const = 0;
    virtual bool setFontSize(double points) = 0;
    virtual bool fontBold() const = 0;
    virtual void setFontBold(bool bold) = 0;
    virtual PrintColour textColour() const = 0;
    virtual void setTextColour(PrintColour colour) = 0;

    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    virtual void setCurrentX(double twips) = 0;
    virtual void setCurrentY(double twips) = 0;

    // Draws the text with its top at the current position.
    virtual void printText(QStringView text) = 0;
    // The printed width of the text in the current font, in twips.
    virtual double textWidth(QStringView text) = 0;
    // 1: outline only; 0: filled in the text colour.
    virtual void setBoxStyle(int style) = 0;
    virtual void drawRectangle(double x1, double y1, double x2, double y2) = 0;

    // Names the print job and the proposed PDF file.
    virtual void setDocumentName(const QString& name) = 0;
    // Discards any earlier document and starts page 1.
    virtual void startDoc() = 0;
    virtual void newPage() = 0;
    // Ends the document; with the preview switch off the whole document is printed on the current device in
    // the copy count. False when printing failed (errorText() says why).
    virtual bool endDoc() = 0;
    // Drops the document unprinted.
    virtual void abortDoc() = 0;

    virtual bool preview() const = 0;
    virtual void setPreview(bool on) = 0;
    virtual int pageCount() const = 0;
    // The page shown, from 1.
    virtual int currentPage() const = 0;
    virtual void setCurrentPage(int page) = 0;
    // 1 all pages at once, 3 one page at a time.
    virtual int displayMode() const = 0;
    virtual void setDisplayMode(int mode) = 0;

    // Sends pages `from` to `to` of the ended document to the current device in the copy count. A range
    // that holds no page prints nothing. False when printing failed.
    virtual bool printPages(int from, int to) = 0;
    virtual QString errorText() const = 0;

    // How far down from the print origin (the printable area's top) the current device can print, in
    // twips, as a started document lays it out; 0 when the control cannot tell.
    virtual double printableHeight() const { return 0; }

    // Settings of the old control that have no effect on this one, kept by their dispatch identifier so
    // that a back end that has a use for them finds them.
    virtual void setKeptValue(int dispatchId, double value) = 0;
    virtual double keptValue(int dispatchId) const = 0;
};
