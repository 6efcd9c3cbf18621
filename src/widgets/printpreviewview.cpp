#include "widgets/printpreviewview.h"

#include "widgets/qtprintcontrol.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

constexpr int kGap = 12;
constexpr double kZoomStep = 1.5;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 16;

} // namespace

PrintPreviewView::PrintPreviewView(QtPrintControl& control, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_control(control)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Print preview"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    auto refresh = [this] {
        updateScrollBars();
        viewport()->update();
    };
    connect(&control, &QtPrintControl::documentChanged, this, refresh);
    connect(&control, &QtPrintControl::pageShownChanged, this, [this, refresh] {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        refresh();
    });
}

void PrintPreviewView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    updateScrollBars();
    viewport()->update();
}

PrintPreviewView::Layout PrintPreviewView::layout() const
{
    const QSizeF paper = m_control.paperSize();
    const QSize view = viewport()->size();
    Layout l{};
    if (m_control.displayMode() == 1) {
        const double base = std::max(1.0, (view.width() - kGap) / 4.0 - kGap) / paper.width();
        l.scale = base * m_zoom;
        l.cell = QSize(int(std::ceil(paper.width() * l.scale)) + kGap, int(std::ceil(paper.height() * l.scale)) + kGap);
        l.columns = std::max(1, (view.width() - kGap) / l.cell.width());
        const int rows = (m_control.pageCount() + l.columns - 1) / l.columns;
        l.content = QSize(l.columns * l.cell.width() + kGap, rows * l.cell.height() + kGap);
    } else {
        const double fit = std::max(0.0001,
            std::min((view.width() - 2.0 * kGap) / paper.width(), (view.height() - 2.0 * kGap) / paper.height()));
        l.scale = fit * m_zoom;
        l.columns = 1;
        l.cell = QSize(
            int(std::ceil(paper.width() * l.scale)) + 2 * kGap, int(std::ceil(paper.height() * l.scale)) + 2 * kGap);
        l.content = l.cell;
    }
    return l;
}

void PrintPreviewView::updateScrollBars()
{
    const Layout l = layout();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, l.content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, l.content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, l.cell.height() / 10));
}

void PrintPreviewView::paintEvent(QPaintEvent*)
{
    m_painted.clear();
    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const Layout l = layout();
    const QSize view = viewport()->size();
    const int left
        = l.content.width() < view.width() ? (view.width() - l.content.width()) / 2 : -horizontalScrollBar()->value();
    const int top
        = l.content.height() < view.height() ? (view.height() - l.content.height()) / 2 : -verticalScrollBar()->value();
    const QSizeF paper = m_control.paperSize();
    const QSizeF pagePixels(paper.width() * l.scale, paper.height() * l.scale);

    auto drawPage = [&](int number, QPointF at) {
        const QRectF rect(at, pagePixels);
        if (!rect.intersects(QRectF(viewport()->rect())))
            return;
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 90));
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(at);
        painter.scale(l.scale, l.scale);
        m_control.paintPage(painter, number);
        painter.restore();
        m_painted << number;
    };

    if (m_control.pageCount() == 0)
        return;
    if (m_control.displayMode() == 1) {
        for (int n = 1; n <= m_control.pageCount(); ++n) {
            const int index = n - 1;
            const QPointF at(
                left + kGap + (index % l.columns) * l.cell.width(), top + kGap + (index / l.columns) * l.cell.height());
            if (at.y() > view.height())
                break;
            drawPage(n, at);
        }
    } else {
        drawPage(m_control.currentPage(), QPointF(left + kGap, top + kGap));
    }
}

void PrintPreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PrintPreviewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setZoom(m_zoom * kZoomStep);
    else if (event->button() == Qt::RightButton)
        setZoom(m_zoom / kZoomStep);
    else
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void PrintPreviewView::scrollContentsBy(int, int)
{
    viewport()->update();
}
