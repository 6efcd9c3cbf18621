// Files from outside that are no plain files, never end, are huge or cannot be read: every reader ends at
// once with a clear message (or its own fixed answer), never waits on a pipe and never reads without end.
#include "hostfaults.h"
#include "mainwindowfixture.h"
#include "programroutines.h"
#include "recordingjobwindows.h"

#include "print/textreport.h"
#include "setup/setupstore.h"
#include "windows/frmviewfilebig.h"

#include <QDir>
#include <QPushButton>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

namespace {

enum class Odd { Folder, Pipe, EndlessDevice, HugeSparse, Unreadable };
enum class Reader { MergeFile, SetupSheet, ReportFile, ViewerFile };

const QString kMergePath = QStringLiteral("A:\\ODD.DAT");
const QString kReportPath = QStringLiteral("C:\\WORK\\REPORT.TXT");
const QString kViewPath = QStringLiteral("C:\\WORK\\VIEW.TXT");
const QString kPipe = QStringLiteral("it is a pipe or a device, not a file");

// What the user is told; empty where the reader's own answer is to say nothing.
QString Expected(Odd odd, Reader reader)
{
    switch (odd) {
    case Odd::Folder: {
        const QString answers[] = {QStringLiteral("A:\\ODD.DAT: File Not Found"), QStringLiteral("it is a folder"),
            QStringLiteral("is a directory"), QStringLiteral("file missing")};
        return answers[static_cast<int>(reader)];
    }
    case Odd::Pipe:
    case Odd::EndlessDevice:
        return kPipe;
    case Odd::HugeSparse: {
        // A sheet read only in part is said so and not written back, lest its unread lines be lost.
        const QString answers[]
            = {QStringLiteral("too large for a bend type library"), QStringLiteral("not read to its end"),
                QStringLiteral("too large to print"), QStringLiteral("too large to show")};
        return answers[static_cast<int>(reader)];
    }
    case Odd::Unreadable:
        return QStringLiteral("Permission denied");
    }
    return {};
}

// Opens the writing end of a pipe if a reader still waits on it after a while, so that a reader that
// blocks fails the test instead of hanging it.
class PipeWatch {
public:
    explicit PipeWatch(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { watch(); })
    {
    }
    ~PipeWatch() { stop(); }
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool hadToUnblock() const { return m_unblocked; }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_stopped; }))
            return;
        const int fd = open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            m_unblocked = true;
            close(fd);
        }
    }
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    bool m_unblocked = false;
    std::thread m_thread;
};

QString ReaderPath(Reader reader)
{
    switch (reader) {
    case Reader::MergeFile:
        return kMergePath;
    case Reader::SetupSheet:
        return kParmsPath;
    case Reader::ReportFile:
        return kReportPath;
    case Reader::ViewerFile:
        return kViewPath;
    }
    return {};
}

class OddFiles : public MainWindowTest, public ::testing::WithParamInterface<std::tuple<Odd, Reader>> {
protected:
    Odd odd() const { return std::get<0>(GetParam()); }
    Reader reader() const { return std::get<1>(GetParam()); }
    QString path() const { return ReaderPath(reader()); }

    void SetUp() override
    {
        drives.addDrive('A');
        drives.makeFolder(QStringLiteral("C:\\KORDEX\\SYSTEM"));
        drives.makeFolder(QStringLiteral("C:\\WORK"));
        Chmod(drives.root(), 0755);
        Chmod(lockDir.path(), 0777);
        if (reader() != Reader::SetupSheet) {
            drives.writeFile(kLibraryPath, LibraryBytes({QStringLiteral("C01")}));
            start({});
        }
        makeOdd();
    }

    void makeOdd()
    {
        const QString host = drives.host(path());
        const QByteArray name = QFile::encodeName(host);
        switch (odd()) {
        case Odd::Folder:
            ASSERT_TRUE(QDir().mkpath(host));
            break;
        case Odd::Pipe:
            ASSERT_EQ(mkfifo(name.constData(), 0644), 0) << SystemReason("mkfifo").toStdString();
            break;
        case Odd::EndlessDevice: {
            // Root gets a node of its own for the zero device, so that nothing here can replace the system's
            // /dev/zero; anyone else may point at that one, which they cannot replace.
            const bool made = geteuid() == 0 ? mknod(name.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0
                                             : symlink("/dev/zero", name.constData()) == 0;
            if (!made)
                GTEST_SKIP() << "needs a device node: " << SystemReason("making it").toStdString();
            const int fd = open(name.constData(), O_RDONLY);
            if (fd < 0)
                GTEST_SKIP() << "needs a device node: " << SystemReason("opening it").toStdString();
            close(fd);
            break;
        }
        case Odd::HugeSparse: {
            QFile file(host);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(16) << 30))
                GTEST_SKIP() << "needs a sparse file of 16 GB: " << file.errorString().toStdString();
            break;
        }
        case Odd::Unreadable:
            drives.writeFile(path(), SetupSheet());
            Chmod(host, 0);
            break;
        }
        // Dated before today, so that a load would also make its daily backup.
        const timespec times[2] = {{1767225600, 0}, {1767225600, 0}};
        utimensat(AT_FDCWD, name.constData(), times, AT_SYMLINK_NOFOLLOW);
    }

    void read()
    {
        std::unique_ptr<AsUnprivilegedUser> unprivileged;
        if (odd() == Odd::Unreadable)
            unprivileged = std::make_unique<AsUnprivilegedUser>();
        switch (reader()) {
        case Reader::MergeFile:
            t.dialogs.type(kMergePath);
            QTest::mouseClick(
                window->findChild<QPushButton*>(QStringLiteral("cmdImportandmergebendtypefile")), Qt::LeftButton);
            break;
        case Reader::SetupSheet:
            ReadProgramSetup(t.program, search);
            break;
        case Reader::ReportFile: {
            RecordingJobWindows windows;
            TextReportRequest request;
            request.fileName = kReportPath;
            request.title = QStringLiteral("Report");
            PrintProgramReport(t.program, windows, request);
            break;
        }
        case Reader::ViewerFile: {
            FileViewerSettings settings;
            settings.ViewFileName = kViewPath;
            settings.ViewTitle = QStringLiteral("VIEW");
            frmViewfilebig viewer(t.program.dialogs, t.program.sound, t.program.settings.cueFiles());
            viewer.setSettings(settings);
            break;
        }
        }
    }

    QString transcript() const
    {
        QStringList out;
        for (const auto& s : t.dialogs.shown)
            out << s.title + QStringLiteral(" | ") + s.text;
        return out.join(u'\n');
    }
};

TEST_P(OddFiles, TellTheUserAndEndAtOnce)
{
    t.dialogs.shown.clear();
    const QFileInfo before(drives.host(path()));
    const bool wasFile = before.isFile();
    const qint64 wasSize = before.size();
    std::unique_ptr<PipeWatch> watch;
    if (odd() == Odd::Pipe)
        watch = std::make_unique<PipeWatch>(drives.host(path()));
    read();
    if (watch) {
        watch->stop();
        EXPECT_FALSE(watch->hadToUnblock()) << "the reader waited for someone to write into the pipe";
    }

    const QString expected = Expected(odd(), reader());
    if (expected.isEmpty()) {
        EXPECT_EQ(transcript(), QString());
    } else {
        // A fixed answer of the reader's own, or a message that names the file and the reason.
        const bool fixed = expected == QStringLiteral("file missing") || expected.contains(path());
        const bool told = std::any_of(t.dialogs.shown.begin(), t.dialogs.shown.end(),
            [&](const auto& s) { return s.text.contains(expected) && (fixed || s.text.contains(path())); });
        EXPECT_TRUE(told) << "expected \"" << expected.toStdString() << "\"; shown:\n" << transcript().toStdString();
    }

    if (reader() == Reader::MergeFile) {
        EXPECT_EQ(listed(), QStringList{QStringLiteral("C01")}) << "nothing is merged";
        EXPECT_FALSE(drives.exists(QStringLiteral("A:\\ODD.BAK"))) << "nothing is copied to a backup";
    }
    // Nothing is written back over what could not be read.
    const QFileInfo after(drives.host(path()));
    EXPECT_EQ(after.isFile(), wasFile);
    EXPECT_EQ(after.size(), wasSize);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Odd, Reader>>& info)
{
    static const char* const odds[] = {"Folder", "Pipe", "EndlessDevice", "HugeSparse", "Unreadable"};
    static const char* const readers[] = {"MergeFile", "SetupSheet", "ReportFile", "ViewerFile"};
    return std::string(readers[static_cast<int>(std::get<1>(info.param))]) + "_"
        + odds[static_cast<int>(std::get<0>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Readers, OddFiles,
    ::testing::Combine(::testing::Values(Odd::Folder, Odd::Pipe, Odd::EndlessDevice, Odd::HugeSparse, Odd::Unreadable),
        ::testing::Values(Reader::MergeFile, Reader::SetupSheet, Reader::ReportFile, Reader::ViewerFile)),
    CaseName);

} // namespace
