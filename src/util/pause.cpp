#include "util/pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <thread>

void Pause(double seconds)
{
    if (!(seconds > 0))
        return;
    const qint64 wanted = static_cast<qint64>(std::ceil(seconds * 1000.0));
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const qint64 left = wanted - timer.elapsed();
        if (left <= 0)
            return;
        // Off the application's thread there are no window events to keep running, and a local event
        // loop there would only run that thread's own.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || QThread::currentThread() != app->thread()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            continue;
        }
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
