#include "widgets/screen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtMath>

#include <algorithm>

namespace {

double dpi(bool x)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double value = screen ? (x ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return value > 0 ? value : 96.0;
}

// Keeps a window's frame where it was asked to be: a window manager frames the window only after it is
// shown, and the client area must then shrink by that frame. Each new frame size places it once more, so
// this ends as soon as the frame stays the same; a move by the user keeps the frame's size and is left be.
class FramePlacer : public QObject {
public:
    explicit FramePlacer(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

    void place(const QRect& frame, bool fixed)
    {
        m_frame = frame;
        m_fixed = fixed;
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window the user has maximised or made full-screen is the window manager's to place.
        const bool placedByUser = m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
        if (watched == m_window && m_frame.isValid() && !placedByUser) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowStateChange:
                if (margins() != m_margins)
                    apply();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMargins margins() const
    {
        const QWindow* handle = m_window->windowHandle();
        return handle && m_window->isVisible() ? handle->frameMargins() : QMargins();
    }

    void apply()
    {
        m_margins = margins();
        const QRect client = m_frame.marginsRemoved(m_margins);
        const QSize size(std::max(1, client.width()), std::max(1, client.height()));
        if (m_fixed)
            m_window->setFixedSize(size);
        else
            m_window->resize(size);
        // A top-level window's position is its frame's.
        m_window->move(m_frame.topLeft());
    }

    QWidget* m_window;
    QRect m_frame;
    bool m_fixed = false;
    QMargins m_margins;
};

} // namespace

namespace Screen {

QRect availableArea(const QWidget* window)
{
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placeFrame(QWidget* window, const QRect& frame, bool fixed)
{
    FramePlacer* placer = nullptr;
    for (QObject* child : window->children()) {
        if ((placer = dynamic_cast<FramePlacer*>(child)))
            break;
    }
    if (!placer)
        placer = new FramePlacer(window);
    placer->place(frame, fixed);
}

double twipsPerPixelX()
{
    return 1440.0 / dpi(true);
}
double twipsPerPixelY()
{
    return 1440.0 / dpi(false);
}
int toPixelsX(double twips)
{
    return qRound(twips / twipsPerPixelX());
}
int toPixelsY(double twips)
{
    return qRound(twips / twipsPerPixelY());
}
double toTwipsX(int pixels)
{
    return pixels * twipsPerPixelX();
}
double toTwipsY(int pixels)
{
    return pixels * twipsPerPixelY();
}

QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

void place(QWidget* control, double left, double top, double width, double height)
{
    control->setGeometry(twipsRect(left, top, width, height));
}

double screenWidthTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toTwipsX(screen->geometry().width()) : 0;
}

double screenHeightTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? toTwipsY(screen->geometry().height()) : 0;
}

} // namespace Screen
