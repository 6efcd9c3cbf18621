#include "util/pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
        if (QCoreApplication::instance() == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(left));
            continue;
        }
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
