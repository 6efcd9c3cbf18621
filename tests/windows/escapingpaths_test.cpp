// Paths from every place the editor takes one (the setup sheet's drives, the pointer file, the import box),
// each written to climb out of the drives folder, against a folder beside it that must stay untouched.
#include "mainwindowfixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QPushButton>

namespace {

// Every entry under the folder with a digest of its content and its date.
QMap<QString, QString> snapshot(const QString& root)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString what = it.fileInfo().isDir() ? QStringLiteral("folder") : QString();
        if (it.fileInfo().isFile()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                what = QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
            what += u' ' + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        entries.insert(path.mid(root.size()), what);
    }
    return entries;
}

struct EscapeCase {
    const char* name;
    // %1 climbs from a drive's root (or from C:\WORK) to the folder that holds the outside folder, %2 is
    // the outside folder's name.
    QMap<int, QString> setup;
    QString pointer; // the pointer file's line, when there is one
    QString typedImport; // typed into the import box, when the import runs
};

class EscapingPathsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(outside.isValid());
        // Both temporary folders lie in the same folder, so that two steps up from a drive's root reach it.
        ASSERT_EQ(QFileInfo(outside.path()).absolutePath(), QFileInfo(drives.root()).absolutePath());
        const QString o = outside.path();
        QDir(o).mkpath(QStringLiteral("KORDEX/DATA/BENDING"));
        QDir(o).mkpath(QStringLiteral("KORDEX/SYSTEM/misc"));
        write(o + QStringLiteral("/KORDEX/DATA/BENDING/BENDARIO.DAT"), LibraryBytes({QStringLiteral("OUT")}));
        write(o + QStringLiteral("/KORDEX/SYSTEM/misc/BENDARIO.DAT"), "keep me");
        write(o + QStringLiteral("/KORDEX/SYSTEM/PARMS.TXT"), SetupSheet({{2, QStringLiteral("Q:")}}));
        write(o + QStringLiteral("/LIB.DAT"), LibraryBytes({QStringLiteral("OUT")}));
        // Dated long ago, so that a load there would make its daily backup.
        for (const QString& f : {QStringLiteral("/KORDEX/DATA/BENDING/BENDARIO.DAT"), QStringLiteral("/LIB.DAT")}) {
            QFile file(o + f);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)), QFileDevice::FileModificationTime);
        }
        drives.writeFile(kLibraryPath, LibraryBytes({QStringLiteral("H51")}));
        drives.addDrive(u'D');
        drives.writeFile(
            QStringLiteral("D:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT"), LibraryBytes({QStringLiteral("D51")}));
        // The share exists, so that a library saved there is saved.
        QDir(drives.root()).mkpath(QStringLiteral("unc/server/share"));
        drives.enterFolder(QStringLiteral("C:\\WORK"));
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString fill(const QString& text) const
    {
        return text.contains(u'%') ? text.arg(QStringLiteral(".."), QFileInfo(outside.path()).fileName()) : text;
    }

    QTemporaryDir outside{QFileInfo(drives.root()).absolutePath() + QStringLiteral("/outside-XXXXXX")};
};

TEST_F(EscapingPathsTest, NoPathFromASettingThePointerOrTheImportBoxLeavesTheDrives)
{
    const EscapeCase cases[] = {
        {"data drive climbing", {{2, QStringLiteral("C:\\%1\\%1\\%2")}}, {}, {}},
        {"data drive climbing, mixed separators and case", {{2, QStringLiteral("c:/%1\\%1/%2")}}, {}, {}},
        {"data drive on a share climbing", {{2, QStringLiteral("\\\\server\\share\\%1\\%1\\%1\\%1\\%2")}}, {}, {}},
        {"data drive rooted", {{2, QStringLiteral("\\%1\\%1\\%2")}}, {}, {}},
        {"system drive climbing, with the local copy",
            {{1, QStringLiteral("C:\\%1\\%1\\%2")}, {2, QStringLiteral("D:")}, {378, QStringLiteral("Y")}}, {}, {}},
        {"pointer file climbing", {}, QStringLiteral("C:\\%1\\%1\\%2"), {}},
        {"pointer file on a share climbing", {}, QStringLiteral("//server/share/%1/%1/%1/%1/%2"), {}},
        {"import box, drive", {}, {}, QStringLiteral("C:\\%1\\%1\\%2\\LIB.DAT")},
        {"import box, rooted", {}, {}, QStringLiteral("\\%1\\%1\\%2\\lib.dat")},
        {"import box, relative", {}, {}, QStringLiteral("%1\\%1\\%1\\%1\\%2\\LIB.DAT")},
        {"import box, share", {}, {}, QStringLiteral("\\\\server\\share\\%1\\%1\\%1\\%1\\%2\\LIB.DAT")},
        {"import box, raw path", {}, {}, QStringLiteral("\\\\?\\C:\\%1\\%1\\%2\\LIB.DAT")},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QString> before = snapshot(outside.path());
        QMap<int, QString> setup;
        for (auto it = c.setup.begin(); it != c.setup.end(); ++it)
            setup.insert(it.key(), fill(it.value()));
        if (!c.pointer.isEmpty()) {
            drives.writeFile(QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT"), fill(c.pointer).toLatin1() + "\r\n");
        }
        start({}, setup);
        if (!c.typedImport.isEmpty()) {
            t.dialogs.type(fill(c.typedImport));
            QTest::mouseClick(
                window->findChild<QPushButton*>(QStringLiteral("cmdImportandmergebendtypefile")), Qt::LeftButton);
        }
        EXPECT_FALSE(listed().contains(QStringLiteral("OUT"))) << "a library outside was read";
        EXPECT_NE(t.settings().DataDrive, QStringLiteral("Q:")) << "a setup sheet outside was read";
        window->close();
        window.reset();
        EXPECT_EQ(snapshot(outside.path()), before);

        // The next case starts afresh.
        QFile::remove(drives.host(QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT")));
        t.program.dataDriveChoice = DataDriveChoice();
        t.dialogs.shown.clear();
        instance.reset();
    }
}

// A drive value that names no drive is taken from the current folder only when that lies on a drive: here it
// lies in a host folder that is none of the suite's, and nothing may be read or made there.
TEST_F(EscapingPathsTest, ADriveThatNamesNoDriveIsRefusedOffTheDrives)
{
    const EscapeCase cases[] = {
        {"data drive without a letter", {{2, QStringLiteral("KORDEXX")}}, {}, {}},
        {"data drive climbing without a letter", {{2, QStringLiteral("..\\..\\..\\KORDEXX")}}, {}, {}},
        {"pointer without a letter", {}, QStringLiteral("KORDEXX"), {}},
    };
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(outside.path()));
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QString> before = snapshot(outside.path());
        if (!c.pointer.isEmpty())
            drives.writeFile(QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT"), c.pointer.toLatin1() + "\r\n");
        // Started as start() does, keeping the boxes of the start-up.
        drives.writeFile(kParmsPath, SetupSheet(c.setup));
        window = std::make_unique<frmBendario>(t.program, modal, search);
        instance = std::make_unique<SingleInstance>(QStringLiteral("bendario"), lockDir.path());
        window->Form_Load(*instance);
        window->close();
        window.reset();
        EXPECT_EQ(snapshot(outside.path()), before);
        EXPECT_FALSE(t.dialogs.texts().filter(QStringLiteral("KORDEXX")).isEmpty())
            << t.dialogs.texts().join(u'|').toStdString();
        QFile::remove(drives.host(QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMSDRV.TXT")));
        t.program.dataDriveChoice = DataDriveChoice();
        t.dialogs.shown.clear();
        instance.reset();
    }
    QDir::setCurrent(previous);
}

} // namespace
