#include "platform/hostpaths.h"

#include "tempdrives.h"

#include <QDir>
#include <QFile>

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
