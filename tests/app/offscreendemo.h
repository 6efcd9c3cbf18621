#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// A copy of the demo installation and a runtime folder of its own, with the environment that starts the
// editor on them offscreen.
struct OffscreenDemo {
    QTemporaryDir drives;
    QTemporaryDir runtime;

    // False when a folder could not be made or the demo not copied.
    bool make()
    {
        if (!drives.isValid() || !runtime.isValid())
            return false;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QProcess::execute(
                   QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(DEMO_DIR "/."), drives.path()})
            == 0;
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORDEX_DRIVES"), drives.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
};
