// Two editors, each the real main window in a process of its own, on one library: on a local folder and
// on the SMB share, each through its own mount.
#include "library/bendtypelibrary.h"
#include "smbshare.h"
#include "util/text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kLibraryRelative = QStringLiteral("KORDEX/DATA/BENDING/BENDARIO.DAT");

QByteArray setupSheet()
{
    QByteArray out;
    for (int k = 1; k <= 800; ++k) {
        QString line = QStringLiteral("Setup line %1").arg(k).leftJustified(40, u' ');
        if (k == 1)
            line += QStringLiteral("C:");
        else if (k == 2)
            line += QStringLiteral("D:");
        out += line.leftJustified(100, u' ').toLatin1() + "\r\n";
    }
    return out;
}

QByteArray demoLibrary()
{
    const QStringList codes{QStringLiteral("H51"), QStringLiteral("S60"), QStringLiteral("T40"), QStringLiteral("Z7")};
    BendTypeLibrary lib(static_cast<int>(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        lib[i + 1].setTypeName(codes[i]);
        lib[i + 1].setDimLetters(QStringLiteral("AB"));
    }
    return QByteArray(lib.data(), lib.byteSize());
}

// One workstation's editor: its own drives folder (drive C its own, drive D the shared data folder) and
// its own runtime folder.
class Editor {
public:
    Editor(const QString& root, const QString& name, const QString& dataFolder, const QString& host)
    {
        m_drives = root + QStringLiteral("/drives-") + name;
        QDir().mkpath(m_drives + QStringLiteral("/c/KORDEX/SYSTEM/misc"));
        QFile::link(dataFolder, m_drives + QStringLiteral("/d"));
        QFile sheet(m_drives + QStringLiteral("/c/KORDEX/SYSTEM/PARMS.TXT"));
        sheet.open(QIODevice::WriteOnly);
        sheet.write(setupSheet());
        sheet.close();
        const QString runtime = root + QStringLiteral("/run-") + name;
        QDir().mkpath(runtime);
        const QStringList args{m_drives, runtime};
        if (host.isEmpty())
            m_process.start(QStringLiteral(EDITORCHILD_PATH), args);
        else
            m_process.start(QStringLiteral("unshare"), SmbShare::onHost(host, QStringLiteral(EDITORCHILD_PATH), args));
        m_started = readUntil("ready");
    }
    ~Editor()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool started() const { return m_started; }
    // The lines a command printed before its "ok".
    QStringList run(const QString& command)
    {
        m_process.write(command.toUtf8() + '\n');
        m_lines.clear();
        EXPECT_TRUE(readUntil("ok")) << command.toStdString() << ": " << m_process.readAllStandardError().toStdString();
        return m_lines;
    }
    QStringList boxes(const QString& command)
    {
        return run(command).filter(QRegularExpression(QStringLiteral("^box ")));
    }
    QString cell(int row) { return run(QStringLiteral("cell %1").arg(row)).value(0).mid(5); }
    void close()
    {
        run(QStringLiteral("close"));
        m_process.waitForFinished(30'000);
    }

private:
    bool readUntil(const char* word)
    {
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                if (line == QString::fromLatin1(word))
                    return true;
                m_lines << line;
            }
            if (!m_process.waitForReadyRead(60'000))
                return false;
        }
    }

    QString m_drives;
    QProcess m_process;
    QStringList m_lines;
    bool m_started = false;
};

QString lettersOnDisk(const QString& file, const QString& code)
{
    QFile f(file);
    BendTypeLibrary lib;
    if (!f.open(QIODevice::ReadOnly) || !ReadBendTypeLibrary(f, lib))
        return QStringLiteral("(unreadable)");
    const int i = lib.find(code);
    return i ? TrimAll(lib[i].dimLetters()) : QStringLiteral("(none)");
}

void fourStepsAndAConflict(Editor& a, Editor& b, const QString& library)
{
    ASSERT_TRUE(a.started());
    ASSERT_TRUE(b.started());
    // 1. A picks H51 and changes its dimension letters; 2. B picks Z7 and changes its dimension letters.
    a.run(QStringLiteral("pick H51"));
    a.run(QStringLiteral("type 2 xyz"));
    b.run(QStringLiteral("pick Z7"));
    b.run(QStringLiteral("type 2 qrs"));
    // 3. A picks another bend type: A's save; 4. B picks another bend type: B's save.
    EXPECT_EQ(a.boxes(QStringLiteral("pick S60")),
        QStringList{QStringLiteral("box Bend Type File|Now you can Edit Bend Type File: S60")});
    EXPECT_EQ(b.boxes(QStringLiteral("pick S60")),
        QStringList{QStringLiteral("box Bend Type File|Now you can Edit Bend Type File: S60")});
    EXPECT_EQ(lettersOnDisk(library, QStringLiteral("H51")), QStringLiteral("XYZ"));
    EXPECT_EQ(lettersOnDisk(library, QStringLiteral("Z7")), QStringLiteral("QRS"));
    // Each editor shows the other's edit after its next switch.
    b.run(QStringLiteral("pick H51"));
    EXPECT_EQ(b.cell(2), QStringLiteral("XYZ"));
    a.run(QStringLiteral("pick Z7"));
    EXPECT_EQ(a.cell(2), QStringLiteral("QRS"));

    // Both change Z7: B is asked, keeps its own, and A then shows B's.
    b.run(QStringLiteral("pick Z7"));
    a.run(QStringLiteral("type 2 aaa"));
    b.run(QStringLiteral("type 2 bbb"));
    a.run(QStringLiteral("pick T40"));
    b.run(QStringLiteral("answer yes"));
    const QStringList asked = b.boxes(QStringLiteral("pick T40"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("box Bend Type Changed on Another Workstation|Z7 was changed on ")))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral(" and in this editor.\\n\\nKeep this editor's version?")));
    EXPECT_EQ(lettersOnDisk(library, QStringLiteral("Z7")), QStringLiteral("BBB"));
    a.run(QStringLiteral("pick Z7"));
    EXPECT_EQ(a.cell(2), QStringLiteral("BBB"));
    a.close();
    b.close();
    EXPECT_EQ(lettersOnDisk(library, QStringLiteral("H51")), QStringLiteral("XYZ"));
    EXPECT_EQ(lettersOnDisk(library, QStringLiteral("Z7")), QStringLiteral("BBB"));
}

TEST(TwoEditors, OnALocalFolderKeepEachOthersEdits)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data + QStringLiteral("/KORDEX/DATA/BENDING"));
    QFile lib(data + u'/' + kLibraryRelative);
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write(demoLibrary());
    lib.close();
    Editor a(dir.path(), QStringLiteral("A"), data, QString());
    Editor b(dir.path(), QStringLiteral("B"), data, QString());
    fourStepsAndAConflict(a, b, data + u'/' + kLibraryRelative);
}

TEST(TwoEditors, OnAnSmbShareKeepEachOthersEdits)
{
    SmbShare share;
    if (!share.skipReason().isEmpty())
        GTEST_SKIP() << share.skipReason().toStdString();
    ASSERT_TRUE(share.error().isEmpty()) << share.error().toStdString();
    QDir().mkpath(share.serverFolder() + QStringLiteral("/KORDEX/DATA/BENDING"));
    QFile lib(share.serverFolder() + u'/' + kLibraryRelative);
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write(demoLibrary());
    lib.close();
    QTemporaryDir dir;
    const bool named = SmbShare::canNameHosts();
    const QString mountA = share.mount(QStringLiteral("DETAIL-A"));
    const QString mountB = share.mount(QStringLiteral("DETAIL-B"));
    ASSERT_FALSE(mountA.isEmpty() || mountB.isEmpty()) << share.error().toStdString();
    Editor a(dir.path(), QStringLiteral("A"), mountA, named ? QStringLiteral("DETAIL-A") : QString());
    Editor b(dir.path(), QStringLiteral("B"), mountB, named ? QStringLiteral("DETAIL-B") : QString());
    fourStepsAndAConflict(a, b, share.serverFolder() + u'/' + kLibraryRelative);
}

} // namespace
