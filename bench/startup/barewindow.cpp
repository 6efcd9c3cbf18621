// The anchor of the start-up benchmark: a bare Qt window with a 100 x 2 table, linking Qt Widgets alone,
// that reports its first paint as the editor's child does and ends there.
#include "common/firstpaint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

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
