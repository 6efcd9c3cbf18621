// Starts the real editor twice on a temporary installation.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include "offscreendemo.h"
#include "waitfor.h"

#include <functional>
#include <unistd.h>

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
    OffscreenDemo demo;
    ASSERT_TRUE(demo.make());
    const QTemporaryDir& drives = demo.drives;
    const QProcessEnvironment env = demo.environment();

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

// The environment with no display of any kind, and the drives folder given.
QProcessEnvironment withoutDisplay(const QString& drives)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KORDEX_DRIVES"), drives);
    return env;
}

TEST(WithoutADisplay, TheEditorSaysSoInOneLine)
{
    QTemporaryDir drives;
    ASSERT_TRUE(drives.isValid());
    const QProcessEnvironment env = withoutDisplay(drives.path());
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

TEST(WithoutADisplay, HelpAndVersionAreAnsweredWithoutStartingTheEditor)
{
    QTemporaryDir drives;
    ASSERT_TRUE(drives.isValid());
    const QProcessEnvironment env = withoutDisplay(drives.path());
    const std::pair<QStringList, QByteArray> cases[] = {
        {{QStringLiteral("--help")}, "Usage: bendario [options]\n"},
        {{QStringLiteral("-h")}, "Usage: bendario [options]\n"},
        {{QStringLiteral("--version")}, "bendario "},
    };
    for (const auto& [args, start] : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.start(QStringLiteral(BENDARIO_EXE), args);
        ASSERT_TRUE(editor.waitForFinished(20000));
        EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(editor.exitCode(), 0);
        const QByteArray out = editor.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(start)) << out.toStdString();
        EXPECT_TRUE(out.endsWith('\n'));
        EXPECT_TRUE(editor.readAllStandardError().isEmpty());
    }
    EXPECT_EQ(QDir(drives.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
        << "nothing touched";
}

// What was in the runtime folder before the editor starts.
struct LockCase {
    const char* name;
    std::function<void(const QString& runtime, const QString& outside)> prepare;
    bool starts;
    const char* said; // on the terminal when it does not start
};

// The pid of a process that has ended.
qint64 deadPid()
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    gone.waitForFinished(5000);
    return gone.processId() > 0 ? gone.processId() : 999999;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(SingleInstanceLock, OnlyALivingInstanceRefusesTheStart)
{
    const QString host = QSysInfo::machineHostName();
    const LockCase cases[] = {
        {"no lock file", [](const QString&, const QString&) {}, true, nullptr},
        {"an empty lock file", [](const QString& r, const QString&) { writeFile(r + "/bendario.lock", ""); }, true,
            nullptr},
        {"a lock file of garbage",
            [](const QString& r, const QString&) { writeFile(r + "/bendario.lock", QByteArray("\xff\0zz\n\n9", 7)); },
            true, nullptr},
        {"a lock file left by a process that died",
            [&](const QString& r, const QString&) {
                writeFile(r + "/bendario.lock", QByteArray::number(deadPid()) + "\nbendario\n" + host.toUtf8() + "\n");
            },
            true, nullptr},
        {"a lock file naming this very test, which lives",
            [&](const QString& r, const QString&) {
                writeFile(
                    r + "/bendario.lock", QByteArray::number(qint64(::getpid())) + "\nbendario\n" + host.toUtf8());
            },
            true, nullptr},
        {"an unreadable lock file",
            [](const QString& r, const QString&) {
                writeFile(r + "/bendario.lock", "1\n");
                QFile::setPermissions(r + "/bendario.lock", QFileDevice::Permissions());
            },
            true, nullptr},
        {"a link at the lock's name to a file elsewhere",
            [](const QString& r, const QString& outside) {
                writeFile(outside + "/victim", "keep me");
                QFile::link(outside + "/victim", r + "/bendario.lock");
            },
            true, nullptr},
        {"a folder at the lock's name",
            [](const QString& r, const QString&) { QDir(r).mkpath(QStringLiteral("bendario.lock/inside")); }, true,
            "could not make its lock file bendario.lock in the folder "},
    };

    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        OffscreenDemo demo;
        QTemporaryDir outside;
        ASSERT_TRUE(demo.make() && outside.isValid());
        const QTemporaryDir& drives = demo.drives;
        c.prepare(demo.runtime.path(), outside.path());
        const QProcessEnvironment env = demo.environment();
        QProcess editor;
        editor.setProcessEnvironment(env);
        editor.start(QStringLiteral(BENDARIO_EXE), {});
        ASSERT_TRUE(editor.waitForStarted(10000));

        const QString bendTypeFolder = drives.path() + QStringLiteral("/c/KORDEX/DATA/bendtype");
        QByteArray said;
        const bool settled = waitFor(
            [&] {
                editor.waitForReadyRead(50);
                said += editor.readAllStandardError();
                const bool toldAll = !c.said || said.contains(c.said);
                return c.starts ? QDir(bendTypeFolder).exists() && toldAll : said.contains("bendario: ");
            },
            20000);
        EXPECT_TRUE(settled) << said.toStdString();
        EXPECT_EQ(QDir(bendTypeFolder).exists(), c.starts) << said.toStdString();
        if (c.said) {
            EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
            EXPECT_TRUE(said.contains(demo.runtime.path().toUtf8())) << "the message names the folder";
            EXPECT_FALSE(said.contains("already running")) << said.toStdString();
        }
        if (c.starts && !c.said) {
            // It holds the lock now: a second start is refused as a running instance.
            QProcess second;
            second.setProcessEnvironment(env);
            second.start(QStringLiteral(BENDARIO_EXE), {});
            ASSERT_TRUE(second.waitForStarted(10000));
            QByteArray secondSaid;
            EXPECT_TRUE(waitFor(
                [&] {
                    second.waitForReadyRead(50);
                    secondSaid += second.readAllStandardError();
                    return secondSaid.contains("Bendario is already running");
                },
                20000))
                << secondSaid.toStdString();
            second.kill();
            second.waitForFinished(5000);
        }
        QFile victim(outside.path() + "/victim");
        if (victim.exists()) {
            ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
            EXPECT_EQ(victim.readAll(), QByteArray("keep me"));
        }
        editor.kill();
        editor.waitForFinished(5000);
    }
}

} // namespace
