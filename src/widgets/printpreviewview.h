#pragma once

#include <QAbstractScrollArea>

class QtPrintControl;

// Shows the control's document: one page, or all pages in a grid (display mode 1). A double left click
// zooms in, a double right click zooms out.
class PrintPreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PrintPreviewView(QtPrintControl& control, QWidget* parent = nullptr);

    // 1 fits a whole page (or, with all pages shown, four pages across) into the view.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The pages drawn by the latest paint, for tests and assistive technology.
    QList<int> pagesPainted() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Layout {
        double scale; // pixels per twip
        int columns;
        QSize cell; // one page with its gap, in pixels
        QSize content; // everything, in pixels
    };
    Layout layout() const;
    void updateScrollBars();

    QtPrintControl& m_control;
    double m_zoom = 1;
    QList<int> m_painted;
};
