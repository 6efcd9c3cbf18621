// Starts the real editor on a real X server, with and without a window manager, and reads back what
// the window system was told: each window's title, and where a box shown before the main window sits.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "xdisplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const QString kMainCaption = QStringLiteral("KORDEX - BENDARIO Bend Type Library");
const QString kRunningTitle = QStringLiteral("Bendario is already running!");
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

class WindowTitles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const QString missing
            = XDisplay::missing({QStringLiteral("Xvfb"), QStringLiteral("xwininfo"), QStringLiteral("xprop")});
        if (!missing.isEmpty())
            GTEST_SKIP() << "no " << missing.toStdString() << " (scripts/install-deps installs it)";
        if (GetParam() && !XDisplay::missing({QStringLiteral("openbox")}).isEmpty())
            GTEST_SKIP() << "no openbox (scripts/install-deps installs it)";
        ASSERT_NO_FATAL_FAILURE(server.start(kScreenWidth, kScreenHeight));
        display = server.display;
        env = server.env;
        if (GetParam()) {
            ASSERT_NO_FATAL_FAILURE(server.startOpenbox());
        }

        ASSERT_TRUE(drives.isValid() && runtime.isValid() && workFolder.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(DEMO_DIR "/."), drives.path()}),
            0);
        env.insert(QStringLiteral("KORDEX_DRIVES"), drives.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    }

    void TearDown() override
    {
        StopProcess(second);
        StopProcess(first);
    }

    QByteArray x(const QString& tool, const QStringList& args) { return server.x(tool, args); }

    // The id of the first window whose name starts with `name`, as the server lists its windows.
    std::optional<QString> windowNamed(const QString& name)
    {
        const QString tree
            = QString::fromUtf8(x(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
        const QRegularExpression line(
            QStringLiteral("(0x[0-9a-f]+) \"") + QRegularExpression::escape(name), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = line.match(tree);
        if (!m.hasMatch())
            return std::nullopt;
        return m.captured(1);
    }

    std::optional<QString> waitForWindow(const QString& name)
    {
        std::optional<QString> id;
        waitFor([&] { return (id = windowNamed(name)).has_value(); }, 30000);
        return id;
    }

    void startEditor(QProcess& p)
    {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(workFolder.path());
        p.start(QStringLiteral(BENDARIO_EXE), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // Both names the window system holds for the window.
    void expectTitle(const QString& id, const QString& title)
    {
        const QString props = QString::fromUtf8(x(QStringLiteral("xprop"),
            {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")}));
        EXPECT_TRUE(props.contains(QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"%1\"\n").arg(title)))
            << props.toStdString();
        EXPECT_TRUE(
            props.contains(QStringLiteral("WM_NAME(")) && props.contains(QStringLiteral(") = \"%1\"\n").arg(title)))
            << props.toStdString();
    }

    XDisplay server;
    QProcess first;
    QProcess second;
    QString display;
    QProcessEnvironment env;
    QTemporaryDir drives;
    QTemporaryDir runtime;
    QTemporaryDir workFolder;
};

TEST_P(WindowTitles, AreTheCaptionsAndAnEarlyBoxIsCentredOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(startEditor(first));
    const std::optional<QString> main = waitForWindow(kMainCaption);
    ASSERT_TRUE(main) << "no main window on " << display.toStdString();
    expectTitle(*main, kMainCaption);

    // A second start shows its box before any main window of its own.
    ASSERT_NO_FATAL_FAILURE(startEditor(second));
    const std::optional<QString> box = waitForWindow(kRunningTitle);
    ASSERT_TRUE(box) << "no box from the second start";
    expectTitle(*box, kRunningTitle);

    const QString info = QString::fromUtf8(x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), *box}));
    const auto field = [&](const char* label) {
        const QRegularExpression re(
            QRegularExpression::escape(QString::fromLatin1(label)) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    const int centreX = field("Absolute upper-left X") + field("Width") / 2;
    const int centreY = field("Absolute upper-left Y") + field("Height") / 2;
    // A frame drawn by the window manager may shift it a little.
    EXPECT_NEAR(centreX, kScreenWidth / 2, 40) << info.toStdString();
    EXPECT_NEAR(centreY, kScreenHeight / 2, 40) << info.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, WindowTitles, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithOpenbox" : "WithoutWindowManager"; });

} // namespace
