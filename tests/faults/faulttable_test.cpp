// Every writer of a file against every kind of failing file call: the user is told which file failed and
// why, the old file stays whole and nothing typed is lost. The library is saved as the editor saves it, and
// each case tells the step of that save that met the fault first.
#include "faultrun.h"
#include "mainwindowfixture.h"

#include "util/text.h"

#include "scriptedmodalrunner.h"

#include <QPushButton>

#include <dlfcn.h>

#include <iostream>

namespace {

enum class Writer { LibrarySave, SetupWriteBack, FloppyCopy, PrintoutWorkFile };

struct Fault {
    const char* name;
    const char* call;
    const char* errnoName;
    bool halfway; // the write fails once half the file is written
    const char* reason; // as the system words it
};

const Fault kFaults[] = {
    {"FullDiskHalfway", "write", "ENOSPC", true, "No space left on device"},
    {"QuotaHalfway", "write", "EDQUOT", true, "Disk quota exceeded"},
    {"WriteError", "write", "EIO", false, "Input/output error"},
    {"SyncError", "fsync", "EIO", false, "Input/output error"},
    {"ReadOnlyDrive", "open", "EROFS", false, "Read-only file system"},
    {"NoWriteAccess", "open", "EACCES", false, "Permission denied"},
    {"RenameRefused", "rename", "EACCES", false, "Permission denied"},
    {"LinkError", "link", "EIO", false, "Input/output error"},
};

const QString kQueuePath = QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.que");
const QString kFloppyPath = QStringLiteral("A:\\BENDARIO.DAT");
const QString kWorkFolder = QStringLiteral("C:\\WORK");
const QString kWorkFile = QStringLiteral("C:\\WORK\\temp.TXT");

// The steps a shared save began and the step that met the first failed call, as the shim counts them.
class SaveSteps {
public:
    explicit SaveSteps(SharedLibraryFile& shared)
        : m_shared(shared)
    {
        m_shared.setStepStarted([this](SharedSaveStep step) { m_begun.emplace_back(step, failures()); });
    }
    ~SaveSteps() { m_shared.setStepStarted({}); }
    SaveSteps(const SaveSteps&) = delete;
    SaveSteps& operator=(const SaveSteps&) = delete;

    QStringList begun() const
    {
        QStringList names;
        for (const auto& [step, failed] : m_begun)
            names << QString::fromLatin1(SharedSaveStepName(step));
        return names;
    }
    // Empty when no call failed during the save.
    QString hit() const
    {
        const long end = failures();
        for (std::size_t i = 0; i < m_begun.size(); ++i) {
            const long next = i + 1 < m_begun.size() ? m_begun[i + 1].second : end;
            if (next > m_begun[i].second)
                return QString::fromLatin1(SharedSaveStepName(m_begun[i].first));
        }
        return QString();
    }

private:
    static long failures()
    {
        static const auto count = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "faultshim_failures"));
        return count ? count() : 0;
    }

    SharedLibraryFile& m_shared;
    std::vector<std::pair<SharedSaveStep, long>> m_begun;
};

QStringList Codes(int n)
{
    QStringList codes;
    for (int i = 1; i <= n; ++i)
        codes << QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'));
    return codes;
}

class FaultTable : public MainWindowTest, public ::testing::WithParamInterface<std::tuple<Writer, Fault>> {
protected:
    Writer writer() const { return std::get<0>(GetParam()); }
    const Fault& fault() const { return std::get<1>(GetParam()); }

    // `fileSize`: the size of the file being written.
    FaultSettings faultIn(const QString& windowsFolder, qint64 fileSize) const
    {
        FaultSettings f;
        // The folder itself: a temporary file is opened through it.
        f.watch = drives.host(windowsFolder);
        f.failCall = QString::fromLatin1(fault().call);
        f.errnoName = QString::fromLatin1(fault().errnoName);
        f.afterBytes = fault().halfway ? fileSize / 2 : 0;
        return f;
    }

    // The boxes shown since the last clear, title and text.
    QString transcript() const
    {
        QStringList out;
        for (const auto& s : t.dialogs.shown)
            out << s.title + QStringLiteral(" | ") + s.text;
        return out.join(u'\n');
    }

    void expectToldAbout(const QString& title, const QString& file) const
    {
        const QString reason = QString::fromLatin1(fault().reason);
        const bool told = std::any_of(t.dialogs.shown.begin(), t.dialogs.shown.end(),
            [&](const auto& s) { return s.title == title && s.text.contains(file) && s.text.contains(reason); });
        EXPECT_TRUE(told) << "no box \"" << title.toStdString() << "\" naming " << file.toStdString() << " and "
                          << reason.toStdString() << "; shown:\n"
                          << transcript().toStdString();
    }

    // The grid's first row is heavy or light; the sheet writes an edit into the library at once.
    void editFirstBendType()
    {
        pick(QStringLiteral("C01"));
        typeInto(1, QStringLiteral("h"));
        t.dialogs.shown.clear();
    }
    void expectEditInMemory()
    {
        const int i = window->library().find(QStringLiteral("C01"));
        ASSERT_GT(i, 0);
        EXPECT_EQ(TrimAll(window->library()[i].heavyLight()), QStringLiteral("H"));
    }
};

TEST_P(FaultTable, TheUserIsToldTheOldFileStaysWholeAndNothingIsLost)
{
    switch (writer()) {
    case Writer::LibrarySave: {
        start(Codes(200));
        editFirstBendType();
        const QByteArray old = libraryFile();
        {
            SaveSteps steps(window->sharedLibrary());
            ScopedFault f(faultIn(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"), old.size()));
            pick(QStringLiteral("C02"));
            EXPECT_FALSE(steps.hit().isEmpty())
                << "the save never met the fault; it began " << steps.begun().join(QStringLiteral(", ")).toStdString();
            std::cout << "[ FIGURE   ] " << ::testing::UnitTest::GetInstance()->current_test_info()->name()
                      << ": the fault hit the save's " << steps.hit().toStdString() << " step; it began "
                      << steps.begun().join(QStringLiteral(", ")).toStdString() << "\n";
        }
        expectToldAbout(QStringLiteral("Bend Type File Not Saved"), kLibraryPath);
        EXPECT_TRUE(libraryFile() == old) << "the old library changed";
        expectEditInMemory();
        // Once the fault has passed, closing saves the edit.
        t.dialogs.shown.clear();
        window->close();
        EXPECT_EQ(transcript(), QString());
        BendTypeLibrary onDisk;
        ASSERT_TRUE(LoadBendTypeLibrary(onDisk, kLibraryPath, t.settings(), t.clock));
        EXPECT_EQ(TrimAll(onDisk[1].heavyLight()), QStringLiteral("H"));
        break;
    }
    case Writer::SetupWriteBack: {
        // A queued update that changes the prompt of line 5.
        const QByteArray sheet = SetupSheet();
        QList<QByteArray> queue = sheet.split('\n').mid(0, 5);
        queue[4] = QByteArray("Queued prompt").leftJustified(40, ' ') + queue[4].mid(40);
        drives.writeFile(kParmsPath, sheet);
        drives.writeFile(kQueuePath, queue.join('\n'));
        drives.writeFile(kLibraryPath, LibraryBytes(Codes(2)));
        {
            ScopedFault f(faultIn(QStringLiteral("C:\\KORDEX\\SYSTEM"), sheet.size()));
            window = std::make_unique<frmBendario>(t.program, modal, search);
            instance = std::make_unique<SingleInstance>(QStringLiteral("bendario"), lockDir.path());
            ASSERT_TRUE(window->Form_Load(*instance));
        }
        expectToldAbout(QStringLiteral("Setup sheet"), kParmsPath);
        EXPECT_TRUE(drives.readFile(kParmsPath) == sheet) << "the old sheet changed";
        EXPECT_TRUE(t.program.setupLines.line(5).startsWith(QStringLiteral("Queued prompt")));
        // The update is merged again at the next start.
        EXPECT_TRUE(drives.exists(kQueuePath));
        break;
    }
    case Writer::FloppyCopy: {
        start(Codes(200));
        drives.addDrive('A');
        const QByteArray old = LibraryBytes(Codes(3));
        drives.writeFile(kFloppyPath, old);
        editFirstBendType();
        {
            ScopedFault f(faultIn(QStringLiteral("A:\\"), libraryFile().size()));
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdCopytofloppy")), Qt::LeftButton);
        }
        expectToldAbout(QStringLiteral("Copy Bend Type File to Floppy"), QStringLiteral("A:BENDARIO.DAT"));
        EXPECT_TRUE(drives.readFile(kFloppyPath) == old) << "the old floppy file changed";
        expectEditInMemory();
        break;
    }
    case Writer::PrintoutWorkFile: {
        start(Codes(200));
        drives.enterFolder(kWorkFolder);
        // The printout of another bend type, as a printout before left it.
        const QByteArray old = QByteArray("BEND TYPE C02\r\n").repeated(500);
        drives.writeFile(kWorkFile, old);
        editFirstBendType();
        {
            // Any printout runs to more than 200 bytes.
            ScopedFault f(faultIn(kWorkFolder, 200));
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdPrintbendtype")), Qt::LeftButton);
        }
        expectToldAbout(QStringLiteral("Printout Not Written"), QStringLiteral("temp.TXT"));
        EXPECT_TRUE(drives.readFile(kWorkFile) == old) << "the old work file changed";
        EXPECT_EQ(modal.runs, 0) << "no viewer or print window for a printout that was not written";
        expectEditInMemory();
        break;
    }
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Writer, Fault>>& info)
{
    static const char* const writers[] = {"LibrarySave", "SetupWriteBack", "FloppyCopy", "PrintoutWorkFile"};
    return std::string(writers[static_cast<int>(std::get<0>(info.param))]) + '_' + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Writers, FaultTable,
    ::testing::Combine(
        ::testing::Values(Writer::LibrarySave, Writer::SetupWriteBack, Writer::FloppyCopy, Writer::PrintoutWorkFile),
        ::testing::ValuesIn(kFaults)),
    CaseName);

// A rename done on the file server whose answer timed out: the save reads the file back, finds its library
// in place and tells of no failure.
class RenameAnswerLost : public MainWindowTest { };

TEST_F(RenameAnswerLost, TheSaveFindsItsLibraryInPlaceAndTellsNoFailure)
{
    start(Codes(200));
    pick(QStringLiteral("C01"));
    typeInto(1, QStringLiteral("h"));
    t.dialogs.shown.clear();
    {
        SaveSteps steps(window->sharedLibrary());
        FaultSettings lost;
        lost.watch = drives.host(QStringLiteral("C:\\KORDEX\\DATA\\BENDING"));
        lost.failCall = QStringLiteral("renamelost");
        lost.errnoName = QStringLiteral("EIO");
        ScopedFault f(lost);
        pick(QStringLiteral("C02"));
        EXPECT_TRUE(steps.begun().contains(QStringLiteral("re-read")))
            << steps.begun().join(QStringLiteral(", ")).toStdString();
    }
    for (const auto& s : t.dialogs.shown)
        EXPECT_NE(s.title, QStringLiteral("Bend Type File Not Saved")) << s.text.toStdString();
    BendTypeLibrary onDisk;
    ASSERT_TRUE(LoadBendTypeLibrary(onDisk, kLibraryPath, t.settings(), t.clock));
    EXPECT_EQ(TrimAll(onDisk[1].heavyLight()), QStringLiteral("H"));
    EXPECT_TRUE(window->session().libraryAsOnFile());
}

} // namespace
