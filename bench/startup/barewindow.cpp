// The anchor of the start-up benchmark: a bare Qt window with a 100 x 2 table, linking Qt Widgets alone,
// that reports its first paint as the editor's child does and ends there.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                long peakKb = 0;
                if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
                    char line[256];
                    while (std::fgets(line, sizeof line, status)) {
                        if (std::sscanf(line, "VmHWM: %ld", &peakKb) == 1)
                            break;
                    }
                    std::fclose(status);
                }
                std::printf("painted %ld\n", peakKb);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaint watcher;
    app.installEventFilter(&watcher);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QTableWidget(100, 2, &window));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(QRect(QPoint(0, 0), screen->geometry().size()));
    window.show();
    return app.exec();
}
