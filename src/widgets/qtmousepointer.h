#pragma once

#include "platform/mousepointer.h"

#include <QApplication>
#include <QGuiApplication>

class QtMousePointer : public MousePointer {
public:
    ~QtMousePointer() override { setBusy(false); }
    void setBusy(bool busy) override
    {
        if (busy && !m_busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (!busy && m_busy)
            QApplication::restoreOverrideCursor();
        m_busy = busy;
    }

private:
    bool m_busy = false;
};
