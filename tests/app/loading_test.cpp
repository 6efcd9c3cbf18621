// What the running editor has loaded once its window is up, read from its memory map.
#include "offscreendemo.h"
#include "waitfor.h"

#include <gtest/gtest.h>

namespace {

TEST(Loading, TheEditorStartsWithoutThePrintStack)
{
    OffscreenDemo demo;
    ASSERT_TRUE(demo.make());
    QProcess editor;
    editor.setProcessEnvironment(demo.environment());
    editor.start(QStringLiteral(BENDARIO_EXE), {});
    ASSERT_TRUE(editor.waitForStarted(10000));
    // The sound module is loaded a moment after the window is up: by then start-up has loaded all it will.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(editor.processId()));
    QString loaded;
    const bool up = waitFor(
        [&] {
            if (!maps.open(QIODevice::ReadOnly))
                return false;
            loaded = QString::fromUtf8(maps.readAll());
            maps.close();
            return loaded.contains(QStringLiteral("bendario_sound"));
        },
        20000);
    editor.kill();
    editor.waitForFinished(5000);
    ASSERT_TRUE(up) << "the editor's window did not come up: " << editor.readAllStandardError().toStdString();
    ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets")));
    for (const char* library : {"libQt6PrintSupport", "bendario_printing", "libharfbuzz-subset", "libcups"})
        EXPECT_FALSE(loaded.contains(QString::fromLatin1(library))) << library << " is loaded at start-up";
}

} // namespace
