#pragma once

#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Polls until the condition holds or the time is up; true when it held.
inline bool waitFor(const std::function<bool()>& condition, int millis)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > millis)
            return false;
        QThread::msleep(20);
    }
    return true;
}
