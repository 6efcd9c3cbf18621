#pragma once

#include "waitfor.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

// Ends a process this test started, and waits for it.
inline void StopProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// A private X server of the size asked for, with a window manager when asked, and the environment in
// which a program shows its windows there.
class XDisplay {
public:
    ~XDisplay()
    {
        StopProcess(m_openbox);
        StopProcess(m_xvfb);
    }

    // The first of the tools that is not installed, or empty.
    static QString missing(const QStringList& tools)
    {
        for (const QString& tool : tools) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        }
        return {};
    }

    // Call within ASSERT_NO_FATAL_FAILURE.
    void start(int width, int height)
    {
        // Xvfb picks a free display itself and names it on its standard output once it accepts clients.
        m_xvfb.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(m_xvfb.waitForStarted(10000));
        QByteArray number;
        ASSERT_TRUE(waitFor(
            [&] {
                m_xvfb.waitForReadyRead(50);
                number += m_xvfb.readAllStandardOutput();
                return number.contains('\n');
            },
            20000))
            << "Xvfb did not start";
        display = u':' + QString::fromLatin1(number.trimmed());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    // Starts openbox with these arguments and waits until it manages the screen.
    void startOpenbox(const QStringList& args = {})
    {
        m_openbox.setProcessEnvironment(env);
        m_openbox.start(QStringLiteral("openbox"), QStringList{QStringLiteral("--sm-disable")} + args);
        ASSERT_TRUE(m_openbox.waitForStarted(10000));
        ASSERT_TRUE(waitFor(
            [&] {
                return x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains("window id");
            },
            20000))
            << "openbox did not take the screen";
    }

    // What an X tool prints on this display.
    QByteArray x(const QString& tool, const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, args);
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    }

    QString display;
    QProcessEnvironment env;

private:
    QProcess m_xvfb;
    QProcess m_openbox;
};
