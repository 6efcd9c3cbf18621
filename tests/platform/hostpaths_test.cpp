#include "platform/hostpaths.h"

#include "tempdrives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class HostPathsTest : public ::testing::Test {
protected:
    TempDrives drives{QStringLiteral("CD")};
    QString root() const { return drives.root(); }
};

TEST_F(HostPathsTest, DriveLettersMapToTheirFolders)
{
    QDir(root()).mkpath(QStringLiteral("d/KORDEX/DATA"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("D:\\KORDEX\\DATA")), root() + QStringLiteral("/d/KORDEX/DATA"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("d:/KORDEX/DATA/")), root() + QStringLiteral("/d/KORDEX/DATA"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("A:BENDARIO.DAT")), root() + QStringLiteral("/a/BENDARIO.DAT"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("C:\\")), root() + QStringLiteral("/c"));
}

TEST_F(HostPathsTest, ExistingComponentsMatchWithoutRegardToCase)
{
    QDir(root()).mkpath(QStringLiteral("c/KORDEX/Data/bendtype"));
    QFile f(root() + QStringLiteral("/c/KORDEX/Data/BendArio.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("C:\\KORDEX\\DATA\\BENDARIO.DAT")),
        root() + QStringLiteral("/c/KORDEX/Data/BendArio.dat"));
    // A missing component keeps the case given, and so does everything after it.
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("c:\\kordex\\data\\New\\Sub")),
        root() + QStringLiteral("/c/KORDEX/Data/New/Sub"));
}

TEST_F(HostPathsTest, ExactMatchWinsOverACaseVariant)
{
    QDir(root()).mkpath(QStringLiteral("c/abc"));
    QDir(root()).mkpath(QStringLiteral("c/ABC"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("C:\\ABC")), root() + QStringLiteral("/c/ABC"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("C:\\abc")), root() + QStringLiteral("/c/abc"));
    // With no exact entry and two variants, one of the two.
    const QString variant = HostPaths::toHost(QStringLiteral("C:\\Abc"));
    EXPECT_TRUE(variant == root() + QStringLiteral("/c/abc") || variant == root() + QStringLiteral("/c/ABC"))
        << variant.toStdString();
}

TEST_F(HostPathsTest, MissingDriveHasNoFolder)
{
    EXPECT_FALSE(QFile::exists(HostPaths::toHost(QStringLiteral("Q:\\X"))));
    EXPECT_EQ(HostPaths::existingDrives(), (QStringList{QStringLiteral("C"), QStringLiteral("D")}));
}

TEST_F(HostPathsTest, UncPathsLieUnderUnc)
{
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("\\\\server\\share\\KORDEX")),
        root() + QStringLiteral("/unc/server/share/KORDEX"));
    EXPECT_EQ(
        HostPaths::fromHost(root() + QStringLiteral("/unc/server/share/x")), QStringLiteral("\\\\server\\share\\x"));
}

TEST_F(HostPathsTest, RootedAndRelativePathsFollowTheCurrentFolder)
{
    // Outside every drive the current drive is C.
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("\\KORDEX\\DATA")), root() + QStringLiteral("/c/KORDEX/DATA"));
    drives.enterFolder(QStringLiteral("D:\\WORK"));
    EXPECT_EQ(HostPaths::currentDrive(), QStringLiteral("D:"));
    EXPECT_EQ(HostPaths::currentFolder(), QStringLiteral("D:\\WORK"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("\\KORDEX\\DATA")), root() + QStringLiteral("/d/KORDEX/DATA"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("temp.TXT")), QDir::currentPath() + QStringLiteral("/temp.TXT"));
}

TEST_F(HostPathsTest, RelativePathInAVanishedFolderLeadsNowhere)
{
    drives.enterFolder(QStringLiteral("D:\\GONE"));
    ASSERT_TRUE(QDir(root() + QStringLiteral("/d/GONE")).removeRecursively());
    if (!QDir::currentPath().isEmpty())
        GTEST_SKIP() << "this system still names a removed current folder";
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("temp.TXT")), QString());
}

TEST_F(HostPathsTest, DriveThroughALinkIsFollowed)
{
    QDir(root()).mkpath(QStringLiteral("elsewhere/KORDEX"));
    ASSERT_TRUE(QFile::link(root() + QStringLiteral("/elsewhere"), root() + QStringLiteral("/e")));
    EXPECT_TRUE(QFile::exists(HostPaths::toHost(QStringLiteral("E:\\kordex"))));
    EXPECT_EQ(HostPaths::fromHost(root() + QStringLiteral("/e/KORDEX")), QStringLiteral("E:\\KORDEX"));
    EXPECT_EQ(HostPaths::fromHost(root() + QStringLiteral("/d")), QStringLiteral("D:\\"));
}

// Windows resolves "." and ".." on the text, never above the root of the drive or the share.
TEST_F(HostPathsTest, DotsResolveOnTheTextWithinTheRoot)
{
    struct Case {
        const char16_t* path;
        const char16_t* host; // below the drives folder; nullptr: refused
    };
    const Case cases[] = {
        {u"C:\\..\\..\\..\\..\\tmp\\x", u"/c/tmp/x"},
        {u"c:/../etc/passwd", u"/c/etc/passwd"},
        {u"C:\\KORDEX\\..\\..\\SYSTEM\\PARMS.TXT", u"/c/SYSTEM/PARMS.TXT"},
        {u"C:\\KORDEX\\.\\DATA\\\\\\BENDING\\", u"/c/KORDEX/DATA/BENDING"},
        {u"C:..\\..\\x", u"/c/x"},
        {u"C:\\a\\b\\..\\..\\..\\c", u"/c/c"},
        {u"D:\\KORDEX\\/.\\/..\\X", u"/d/X"},
        {u"C:\\..", u"/c"},
        {u"\\..\\..\\KORDEX", u"/c/KORDEX"},
        {u"/KORDEX/../../../x", u"/c/x"},
        {u"\\\\server\\share\\..\\..\\x", u"/unc/server/share/x"},
        {u"//server/share/../other/x", u"/unc/server/share/other/x"},
        {u"\\\\server\\\\share\\a\\..\\..\\..", u"/unc/server/share"},
        {u"\\/server/\\share\\..\\x", u"/unc/server/share/x"},
        // Trailing dots and blanks: a single dot of any component, and all of them on the last one.
        {u"C:\\KORDEX.\\DATA. .", u"/c/KORDEX/DATA"},
        {u"C:\\KORDEX..\\x", u"/c/KORDEX../x"},
        {u"C:\\a\\...\\x", u"/c/a/.../x"},
        {u"C:\\a\\...", u"/c/a"},
        {u"C:\\a\\.. .", u"/c/a"},
        {u"C:\\a\\.. \\x", u"/c/a/.. /x"},
        {u"C:\\a\\name \\", u"/c/a/name "},
        {u"C:\\a\\name. \\x", u"/c/a/name. /x"},
        // Raw and device paths, and a share without a name.
        {u"\\\\?\\C:\\x", nullptr},
        {u"//?/C:/x", nullptr},
        {u"\\\\.\\C:\\x", nullptr},
        {u"\\\\.\\PIPE\\x", nullptr},
        {u"\\\\..\\..\\x", nullptr},
        {u"\\\\server\\..\\x", nullptr},
        {u"\\\\server", nullptr},
        {u"\\\\server\\\\", nullptr},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        const QString expected = c.host ? root() + QString::fromUtf16(c.host) : QString();
        EXPECT_EQ(HostPaths::toHost(path), expected) << path.toStdString();
    }
    // The host would end the name at a NUL.
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("C:\\a") + QChar(u'\0') + QStringLiteral("\\..\\x")), QString());
}

TEST_F(HostPathsTest, RelativePathsStopAtTheirRoot)
{
    // On a drive, ".." stops at the drive's root.
    drives.enterFolder(QStringLiteral("D:\\WORK\\SUB"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("..\\..\\..\\..\\x")), root() + QStringLiteral("/d/x"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("..\\temp.TXT")), root() + QStringLiteral("/d/WORK/temp.TXT"));
    EXPECT_EQ(HostPaths::toHost(QStringLiteral(".\\temp.TXT.")), root() + QStringLiteral("/d/WORK/SUB/temp.TXT"));
}

TEST(HostPathsOffTheDrives, TheCurrentFolderIsTheRootOfRelativePaths)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(QDir(outside.path()).mkpath(QStringLiteral("drives/c")));
    ASSERT_TRUE(QDir(outside.path()).mkpath(QStringLiteral("work")));
    HostPaths::setDrivesFolder(outside.path() + QStringLiteral("/drives"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(outside.path() + QStringLiteral("/work")));
    const QString cwd = QDir::currentPath();
    // Only a bare file name, the work file's; a path of folders that names no drive is refused, so that no
    // setting makes folders in a host folder.
    EXPECT_EQ(HostPaths::toHost(QStringLiteral("temp.TXT")), cwd + QStringLiteral("/temp.TXT"));
    for (const char* given : {"..\\..\\x", "a/../../temp.TXT", "KORDEXX\\KORDEX\\DATA"}) {
        QString why;
        EXPECT_EQ(HostPaths::toHost(QString::fromLatin1(given), &why), QString()) << given;
        EXPECT_EQ(why, QStringLiteral("it names no drive, and the current folder lies on none")) << given;
        EXPECT_FALSE(HostPaths::namesADrive(QString::fromLatin1(given))) << given;
    }
    EXPECT_TRUE(HostPaths::namesADrive(QStringLiteral("D:")));
    EXPECT_TRUE(HostPaths::namesADrive(QStringLiteral("\\\\server\\share")));
    QDir::setCurrent(previous);
    HostPaths::setDrivesFolder(QString());
}

// Below a drive's own folder no folder may be a link out of the drives; links within them keep working.
TEST_F(HostPathsTest, AFolderLinkOutOfTheDrivesIsRefused)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    drives.makeFolder(QStringLiteral("C:\\KORDEX"));
    drives.makeFolder(QStringLiteral("D:\\SHARED"));
    ASSERT_TRUE(QFile::link(outside.path(), drives.host(QStringLiteral("C:\\KORDEX\\OUT"))));
    ASSERT_TRUE(QFile::link(drives.host(QStringLiteral("D:\\SHARED")), drives.host(QStringLiteral("C:\\KORDEX\\IN"))));
    for (const char* given : {"C:\\KORDEX\\OUT\\x.pdf", "C:\\KORDEX\\OUT\\NEW\\DEEPER\\x.pdf"}) {
        QString why;
        EXPECT_EQ(HostPaths::toHost(QString::fromLatin1(given), &why), QString()) << given;
        EXPECT_TRUE(why.startsWith(QStringLiteral("a folder on its way is a link to "))) << why.toStdString();
    }
    EXPECT_EQ(
        HostPaths::toHost(QStringLiteral("C:\\KORDEX\\IN\\x.pdf")), root() + QStringLiteral("/c/KORDEX/IN/x.pdf"));
}

TEST(HostPathsEnvironment, KordexDrivesChoosesTheFolder)
{
    HostPaths::setDrivesFolder(QString());
    const QByteArray saved = qgetenv("KORDEX_DRIVES");
    qputenv("KORDEX_DRIVES", "/tmp/some/drives");
    EXPECT_EQ(HostPaths::drivesFolder(), QStringLiteral("/tmp/some/drives"));
    qunsetenv("KORDEX_DRIVES");
    qputenv("XDG_DATA_HOME", "/tmp/xdg");
    EXPECT_EQ(HostPaths::drivesFolder(), QStringLiteral("/tmp/xdg/kordex/drives"));
    if (!saved.isEmpty())
        qputenv("KORDEX_DRIVES", saved);
}

} // namespace
