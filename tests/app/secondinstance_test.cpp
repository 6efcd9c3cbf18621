// Starts the real editor twice on a temporary installation.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "waitfor.h"

#include <gtest/gtest.h>

namespace {

// Every file under the folder with a digest of its content and its date.
QMap<QString, QString> snapshot(const QString& root)
{
    QMap<QString, QString> files;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString what = info.isDir() ? QStringLiteral("folder") : QString();
        if (info.isFile()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                what = QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
            what += u' ' + QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        files.insert(path.mid(root.size()), what);
    }
    return files;
}

TEST(SecondInstance, IsRefusedWithoutTouchingAnyFile)
{
    QTemporaryDir drives;
    QTemporaryDir runtime;
    ASSERT_TRUE(drives.isValid() && runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(DEMO_DIR "/."), drives.path()}),
        0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORDEX_DRIVES"), drives.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(BENDARIO_EXE), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // Start-up has finished once the bend type folder is made, its last step.
    const QString bendTypeFolder = drives.path() + QStringLiteral("/c/KORDEX/DATA/bendtype");
    ASSERT_TRUE(waitFor([&] { return QDir(bendTypeFolder).exists(); }, 20000)) << "the first editor did not start";
    QThread::msleep(200);
    const QMap<QString, QString> before = snapshot(drives.path());

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(BENDARIO_EXE), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    QByteArray said;
    const bool told = waitFor(
        [&] {
            second.waitForReadyRead(50);
            said += second.readAllStandardError();
            return said.contains("Bendario is already running");
        },
        20000);
    EXPECT_TRUE(told) << said.toStdString();
    // It now waits at the "Bendario is already running!" box; nobody is there to answer it under offscreen.
    second.kill();
    second.waitForFinished(5000);

    EXPECT_EQ(snapshot(drives.path()), before);
    EXPECT_EQ(first.state(), QProcess::Running) << "the running editor is not disturbed";
    first.kill();
    first.waitForFinished(5000);
}

TEST(WithoutADisplay, TheEditorSaysSoInOneLine)
{
    QTemporaryDir drives;
    ASSERT_TRUE(drives.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KORDEX_DRIVES"), drives.path());
    QProcess editor;
    editor.setProcessEnvironment(env);
    editor.start(QStringLiteral(BENDARIO_EXE), {});
    ASSERT_TRUE(editor.waitForFinished(20000));
    EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit) << "no abort";
    EXPECT_EQ(editor.exitCode(), 1);
    const QByteArray said = editor.readAllStandardError();
    EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("needs a graphical session")) << said.toStdString();
    EXPECT_EQ(QDir(drives.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
        << "nothing touched";
}

} // namespace
