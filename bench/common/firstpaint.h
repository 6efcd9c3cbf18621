#pragma once

// Shared by the start-up benchmark's two children (the editor and the bare window), so that both report
// the same moment: the first paint of a window, whole, with the process's peak memory, on standard output;
// then the process ends.
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// Ends the process once a window has painted itself whole.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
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
    bool m_seen = false;
};
