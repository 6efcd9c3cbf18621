// A first start with no drive C: for the suite: the drives folder is missing, or holds no drive C:.
#include "mainwindowfixture.h"

#include "platform/hostpaths.h"

#include <QDir>

namespace {

const QString kTitle = QStringLiteral("Bendario: No Drive C:");

class FirstStart : public ::testing::Test {
protected:
    // Starts the program as far as the form's load and returns its result, which is false when the
    // user declines to make drive C:. The instance is a member because the load takes it by
    // reference.
    bool load()
    {
        window = std::make_unique<frmBendario>(t.program, modal, search);
        instance = std::make_unique<SingleInstance>(QStringLiteral("bendario"), lockDir.path());
        return window->Form_Load(*instance);
    }
    // Drops the window while the program, the modal runner and the search stub it was built with
    // still exist.
    void TearDown() override { window.reset(); }

    // A drives folder with drive D: only; each case points the program at a folder of its own in it.
    TempDrives drives{QStringLiteral("D")};
    TestProgram t;
    ScriptedModalRunner modal;
    NoSearchWindow search;
    QTemporaryDir lockDir;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<frmBendario> window;
};

struct Case {
    const char* name;
    // Made in the drives folder before the start; none: the drives folder itself is missing.
    const char* existing;
};

// The second case makes a folder d, which stands for drive D:, so the drives folder exists but
// still has no C:.
const Case kCases[] = {{"no drives folder", nullptr}, {"a drives folder without drive C", "d"}};

TEST_F(FirstStart, YesMakesDriveCAndTheWindowOpensWithNoFurtherBox)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The case's index gives each turn its own folder, yes-0 and yes-1, so a drive C: made in
        // the first cannot satisfy the second.
        const QString folder = drives.root() + QStringLiteral("/yes-") + QString::number(&c - kCases);
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(folder + u'/' + QString::fromLatin1(c.existing)));
        }
        HostPaths::setDrivesFolder(folder);
        t.dialogs.shown.clear();
        // The answer is queued before the load, which asks while it runs.
        t.dialogs.answer(DialogAnswer::Yes);
        ASSERT_TRUE(load());

        // Exactly one box: the question itself, with no message about the new files after it.
        ASSERT_EQ(t.dialogs.shown.size(), 1u) << t.dialogs.texts().join(u'|').toStdString();
        const auto& box = t.dialogs.shown[0];
        EXPECT_EQ(box.title, kTitle);
        EXPECT_EQ(box.buttons, DialogButtons::YesNo);
        EXPECT_TRUE(box.text.contains(QDir::toNativeSeparators(folder))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("KORDEX_DRIVES")));
        EXPECT_TRUE(box.text.contains(QStringLiteral("~/.local/share/kordex/drives")));

        for (const char* made : {"c/KORDEX/SYSTEM", "c/KORDEX/DATA/BENDING", "c/KORDEX/DATA/bendtype"})
            EXPECT_TRUE(QFileInfo(folder + u'/' + QString::fromLatin1(made)).isDir()) << made;
        QFile sheet(folder + QStringLiteral("/c/KORDEX/SYSTEM/PARMS.TXT"));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = sheet.readAll().split('\n');
        // Guards the indexing below and checks that a full sheet was written.
        ASSERT_GE(lines.size(), 800);
        // A setup line's value is read after its first 40 characters; trimming also removes a
        // carriage return left by the split.
        EXPECT_EQ(lines[0].mid(40).trimmed(), "C:");
        EXPECT_EQ(lines[1].mid(40).trimmed(), "C:");
        EXPECT_EQ(t.program.settings.DataDrive, QStringLiteral("C:"));
        QFile library(folder + QStringLiteral("/c/KORDEX/DATA/BENDING/BENDARIO.DAT"));
        ASSERT_TRUE(library.open(QIODevice::ReadOnly));
        // The new library is 831 zero bytes, which the window then counts as one bend type.
        EXPECT_EQ(library.readAll(), QByteArray(831, '\0'));
        EXPECT_EQ(window->library().count(), 1);
        // The window goes before the next turn points the program at another drives folder.
        window.reset();
    }
}

TEST_F(FirstStart, NoEndsTheProgramAndMakesNothing)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString folder = drives.root() + QStringLiteral("/no-") + QString::number(&c - kCases);
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(folder + u'/' + QString::fromLatin1(c.existing)));
        }
        HostPaths::setDrivesFolder(folder);
        t.dialogs.shown.clear();
        t.dialogs.answer(DialogAnswer::No);
        EXPECT_FALSE(load());
        ASSERT_EQ(t.dialogs.shown.size(), 1u) << t.dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(t.dialogs.shown[0].title, kTitle);
        // Declining leaves the disk as it was: no-0 still does not exist, while no-1 exists
        // because the test made it.
        EXPECT_EQ(QFileInfo::exists(folder), c.existing != nullptr);
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/c")));
        window.reset();
    }
}

TEST_F(FirstStart, AnInstallationWithDriveCAsksNothing)
{
    // The fixture starts with D: only, so C: is added here, and the setup sheet and library are
    // written before the load.
    drives.addDrive('C');
    drives.writeFile(kParmsPath, SetupSheet());
    drives.writeFile(kLibraryPath, LibraryBytes({QStringLiteral("H51")}));
    ASSERT_TRUE(load());
    // Other boxes may appear at start; only the question about drive C: must not.
    for (const auto& s : t.dialogs.shown)
        EXPECT_NE(s.title, kTitle);
}

} // namespace
