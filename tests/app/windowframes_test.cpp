// The windows that cover the screen, on a real X server with a window manager that keeps a panel's room
// clear at the top and bottom of the screen: each window's frame, title bar included, as the window
// manager reports it, is the screen's available area.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "xdisplay.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 900;
// The room openbox keeps clear, as a panel's would be.
constexpr int kTopPanel = 40;
constexpr int kBottomPanel = 24;

struct Window {
    const char* name;
    const char* caption;
    // The framechild's argument, or none for the editor itself.
    const char* child;
};

class WindowFrames : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override
    {
        const QString missing = XDisplay::missing(
            {QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xwininfo"), QStringLiteral("xprop")});
        if (!missing.isEmpty())
            GTEST_SKIP() << "no " << missing.toStdString() << " (scripts/install-deps installs it)";
        ASSERT_TRUE(folder.isValid());
        ASSERT_NO_FATAL_FAILURE(server.start(kScreenWidth, kScreenHeight));
        env = server.env;

        const QString config = folder.filePath(QStringLiteral("rc.xml"));
        QFile rc(config);
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write(QStringLiteral("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                                "<margins><top>%1</top><bottom>%2</bottom><left>0</left><right>0</right></margins>"
                                "</openbox_config>\n")
                     .arg(kTopPanel)
                     .arg(kBottomPanel)
                     .toUtf8());
        rc.close();
        ASSERT_NO_FATAL_FAILURE(server.startOpenbox({QStringLiteral("--config-file"), config}));
        ASSERT_TRUE(waitFor([&] { return workArea().has_value(); }, 20000)) << "openbox published no work area";

        const QString drives = folder.filePath(QStringLiteral("drives"));
        const QString runtime = folder.filePath(QStringLiteral("runtime"));
        const QString work = folder.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(drives) && QDir().mkpath(runtime) && QDir().mkpath(work));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral(DEMO_DIR "/."), drives}), 0);
        QFile printout(drives + QStringLiteral("/c/temp.TXT"));
        ASSERT_TRUE(printout.open(QIODevice::WriteOnly));
        printout.write("BEND TYPE H51\r\n\r\nA line of the printout\r\n");
        printout.close();
        env.insert(QStringLiteral("KORDEX_DRIVES"), drives);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        program.setWorkingDirectory(work);
    }

    void TearDown() override { StopProcess(program); }

    QString x(const QString& tool, const QStringList& args) { return QString::fromUtf8(server.x(tool, args)); }

    // The root window's first work area, as the window manager publishes it.
    std::optional<QRect> workArea()
    {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                  .match(x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")}));
        if (!m.hasMatch())
            return std::nullopt;
        return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }

    std::optional<QString> windowNamed(const QString& name)
    {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("(0x[0-9a-f]+) \"") + QRegularExpression::escape(name))
                  .match(x(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}));
        if (!m.hasMatch())
            return std::nullopt;
        return m.captured(1);
    }

    // The window's client area grown by the frame extents the window manager set on it.
    std::optional<QRect> frameOf(const QString& id)
    {
        const QString info = x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        const auto field = [&](const char* label) {
            return QRegularExpression(
                QRegularExpression::escape(QString::fromLatin1(label)) + QStringLiteral(":\\s+(-?\\d+)"))
                .match(info)
                .captured(1)
                .toInt();
        };
        const QRegularExpressionMatch extents
            = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                  .match(x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")}));
        if (!extents.hasMatch() || !info.contains(QStringLiteral("IsViewable")))
            return std::nullopt;
        const int left = extents.captured(1).toInt();
        const int right = extents.captured(2).toInt();
        const int top = extents.captured(3).toInt();
        const int bottom = extents.captured(4).toInt();
        return QRect(field("Absolute upper-left X") - left, field("Absolute upper-left Y") - top,
            field("Width") + left + right, field("Height") + top + bottom);
    }

    QTemporaryDir folder;
    XDisplay server;
    QProcess program;
    QProcessEnvironment env;
};

TEST_P(WindowFrames, TheFrameFillsTheAvailableArea)
{
    const Window& window = GetParam();
    const std::optional<QRect> area = workArea();
    ASSERT_TRUE(area);
    ASSERT_EQ(*area, QRect(0, kTopPanel, kScreenWidth, kScreenHeight - kTopPanel - kBottomPanel));

    program.setProcessEnvironment(env);
    if (window.child)
        program.start(QStringLiteral(FRAMECHILD_EXE), {QString::fromLatin1(window.child)});
    else
        program.start(QStringLiteral(BENDARIO_EXE), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    std::optional<QString> id;
    ASSERT_TRUE(waitFor([&] { return (id = windowNamed(QString::fromLatin1(window.caption))).has_value(); }, 30000))
        << "no window " << window.caption << ": " << program.readAllStandardError().toStdString();

    // The window is placed once more when the window manager has framed it: wait for that to settle.
    std::optional<QRect> frame;
    waitFor([&] { return (frame = frameOf(*id)) == area; }, 10000);
    ASSERT_TRUE(frame) << "the window manager framed no window";
    EXPECT_EQ(*frame, *area) << "frame at " << frame->x() << "," << frame->y() << " " << frame->width() << "x"
                             << frame->height();
}

INSTANTIATE_TEST_SUITE_P(, WindowFrames,
    ::testing::Values(Window{"MainWindow", "KORDEX - BENDARIO Bend Type Library", nullptr},
        Window{"FileViewer", "BEND TYPE H51  --  View File", "viewer"},
        Window{"PrintPreview", "KORDEX Print Preview", "preview"}),
    [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });

} // namespace
