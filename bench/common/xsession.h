/*
 * Brings up a private X display in one constructor, in a fixed order: look for the three tools,
 * start Xvfb, read the display number it prints, start openbox on that display, then wait until
 * openbox has taken it over. Failure is not thrown: error() then holds the reason and display()
 * stays empty, which is what ready() tests. Callers should ask ready() before they hand display()
 * to a child.
 */
#pragma once

// An X session of the benchmark's own: Xvfb on a display it picks itself, with the openbox window manager,
// so that a start-up is timed as a desktop maps it. Stopped when the object goes.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

class XSession {
public:
    XSession()
    {
        for (const char* tool : {"Xvfb", "openbox", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                m_error = QStringLiteral("no %1 (scripts/install-deps installs it)").arg(QString::fromLatin1(tool));
                return;
            }
        }
        // Xvfb names the display it took on its standard output once it accepts clients.
        m_xvfb.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        QDeadlineTimer deadline(20'000);
        // The number may come in pieces, so only the newline proves it complete: "99\n" becomes
        // ":99" below. The loop also ends when Xvfb exits, rather than sitting out the 20 seconds.
        while (!number.contains('\n') && !deadline.hasExpired() && m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.waitForReadyRead(50);
            number += m_xvfb.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            m_error = QStringLiteral("Xvfb did not start");
            return;
        }
        m_display = u':' + QString::fromLatin1(number.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_openbox.setProcessEnvironment(env);
        m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        deadline = QDeadlineTimer(20'000);
        while (!deadline.hasExpired()) {
            QProcess xprop;
            xprop.setProcessEnvironment(env);
            xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            xprop.waitForFinished(5'000);
            // A window manager sets this root property to the id of its check window. Until
            // openbox has done so, xprop prints no id and is run again.
            if (xprop.readAllStandardOutput().contains("window id"))
                return;
            QThread::msleep(20);
        }
        m_error = QStringLiteral("openbox did not take the screen");
        // Xvfb is still running here; the empty display makes ready() false, and the destructor
        // stops the process.
        m_display.clear();
    }
    ~XSession()
    {
        // openbox is a client of Xvfb, so it goes first.
        for (QProcess* p : {&m_openbox, &m_xvfb}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5'000)) {
                p->kill();
                p->waitForFinished(5'000);
            }
        }
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ready() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QProcess m_xvfb;
    QProcess m_openbox;
    QString m_display;
    QString m_error;
};
