#pragma once

// Shared by the start-up benchmark's two children (the editor and the bare window), so that both report
// the same moments on standard output: "mapped" when the window system first shows a window (its first
// expose), then "painted <peak KB>" once a window has painted itself whole, with the process's peak
// memory; then the process ends.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_mapped && event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow*>(watched)->isExposed()) {
            m_mapped = true;
            std::printf("mapped\n");
            std::fflush(stdout);
        }
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            // After the paint in hand and the rest of its update.
            QTimer::singleShot(0, [] {
                // The peak of this process's own memory: a spawned child's rusage also counts its parent's.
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
    bool m_mapped = false;
    bool m_seen = false;
};
