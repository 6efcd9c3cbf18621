// Prints through the print system for real: a private CUPS scheduler with its own socket, configuration
// and spool in a temporary folder, and a cups-pdf queue whose output lands in that folder too. A user's own
// printers and scheduler are never touched. Runs in an executable of its own, as the print system's client
// library takes the scheduler's address from the environment once.

#include "print/textreport.h"
#include "windows/printwindows.h"

#include "fakes.h"
#include "recordingjobwindows.h"
#include "scriptedmodalrunner.h"
#include "tempdrives.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char* const kBackend = "/usr/lib/cups/backend/cups-pdf";

bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}

QString tail(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return QString::fromUtf8(all.right(1500));
}

// The scheduler and the queue's output settings, removed again whatever happens to the test.
class PrivateCups {
public:
    ~PrivateCups() { stop(); }

    // Empty when the scheduler runs; otherwise why it could not start.
    QString start()
    {
        if (geteuid() != 0)
            return QStringLiteral("the cups-pdf backend runs only for a scheduler started as root");
        m_cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")});
        m_lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
        if (m_cupsd.isEmpty() || m_lpadmin.isEmpty())
            return QStringLiteral("cupsd or lpadmin is not installed (package cups)");
        if (!QFileInfo::exists(QString::fromLatin1(kBackend)) || !QFileInfo::exists(QString::fromLatin1(kPpd)))
            return QStringLiteral("cups-pdf is not installed (package printer-driver-cups-pdf)");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        // The scheduler's helpers run as the lp user and must reach the spool.
        QFile::setPermissions(m_dir.path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        for (const char* sub : {"root", "spool", "spool/tmp", "cache", "state", "log", "out", "pdfspool"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        const QString d = m_dir.path();
        socket = d + QStringLiteral("/cups.sock");
        const QString cupsd = QStringLiteral("Listen %1\nPrintcap %2/printcap\nLogLevel debug\nBrowsing No\n"
                                             "WebInterface No\nDefaultAuthType None\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                             "</Policy>\n")
                                  .arg(socket, d);
        const QString files = QStringLiteral("ServerRoot %1/root\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                             "CacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\n"
                                             "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                                             "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice No\n")
                                  .arg(d);
        if (!writeText(d + QStringLiteral("/cupsd.conf"), cupsd)
            || !writeText(d + QStringLiteral("/cups-files.conf"), files))
            return QStringLiteral("cannot write the scheduler's configuration");

        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(m_cupsd,
            {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                d + QStringLiteral("/cups-files.conf")});
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("cupsd did not start: ") + m_process.errorString();
        m_pid = m_process.processId();
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (m_process.state() != QProcess::Running)
                return QStringLiteral("cupsd stopped at once: ") + QString::fromUtf8(m_process.readAll())
                    + tail(d + QStringLiteral("/log/error_log"));
            if (client(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QStringLiteral("is running")))
                return {};
            QTest::qWait(100);
        }
        return QStringLiteral("cupsd did not answer within 15 s: ") + tail(d + QStringLiteral("/log/error_log"));
    }

    // Adds the cups-pdf queue writing into the temporary folder; empty on success, else the reason.
    QString addQueue(const QString& name)
    {
        // cups-pdf reads its settings only from /etc/cups; a file named after the device URI's path
        // belongs to that queue alone.
        m_uriName = QStringLiteral("bendario-test-%1").arg(QCoreApplication::applicationPid());
        m_queueConf = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(m_uriName);
        const QString d = m_dir.path();
        if (!writeText(
                m_queueConf, QStringLiteral("Out %1/out\nAnonDirName %1/out\nSpool %1/pdfspool\nLog %1/log\n").arg(d)))
            return QStringLiteral("cannot write %1").arg(m_queueConf);
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_lpadmin,
            {QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + m_uriName,
                QStringLiteral("-E"), QStringLiteral("-P"), QString::fromLatin1(kPpd)});
        if (!p.waitForFinished(15000) || p.exitCode() != 0)
            return QStringLiteral("lpadmin failed: ") + QString::fromUtf8(p.readAll());
        return {};
    }

    QString outFolder() const { return m_dir.filePath(QStringLiteral("out")); }
    QString errorLog() const { return tail(m_dir.filePath(QStringLiteral("log/error_log"))); }

    QString client(const QString& tool, const QStringList& args)
    {
        const QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            return {};
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(static_cast<pid_t>(m_pid), SIGTERM);
            if (!m_process.waitForFinished(5000)) {
                ::kill(static_cast<pid_t>(m_pid), SIGKILL);
                m_process.waitForFinished(2000);
            }
            m_pid = 0;
        }
        if (!m_queueConf.isEmpty()) {
            QFile::remove(m_queueConf);
            m_queueConf.clear();
        }
    }

    QString socket;

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), socket);
        return env;
    }

    QTemporaryDir m_dir{QStringLiteral("/tmp/bcups-XXXXXX")};
    QString m_cupsd;
    QString m_lpadmin;
    QProcess m_process;
    qint64 m_pid = 0;
    QString m_uriName;
    QString m_queueConf;
};

TEST(CupsPrinting, TwoPageReportReachesACupsPdfQueueChosenInThePrinterDialog)
{
    PrivateCups cups;
    const QString why = cups.start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no private CUPS scheduler: " << why.toStdString();
    const QString queue = QStringLiteral("BendarioTest");
    const QString added = cups.addQueue(queue);
    ASSERT_TRUE(added.isEmpty()) << added.toStdString();
    // Before anything in this process asks the print system for its printers.
    qputenv("CUPS_SERVER", cups.socket.toUtf8());

    TempDrives drives;
    drives.writeFile(QStringLiteral("C:\\R.TXT"), "FIRST PAGE\r\n\f\r\nSECOND PAGE\r\n");
    TestProgram tp;
    ScriptedModalRunner runner;
    tp.settings().PrinterFontName = QStringLiteral("Courier New");
    tp.settings().PrinterFontSize = 10;
    tp.settings().PreviewEnabled = false;
    PrintWindows windows(tp.program, runner);

    bool listed = false;
    runner.push([&](QDialog& d) {
        d.show();
        auto* list = d.findChild<QListWidget*>(QStringLiteral("lstPrinters"));
        const QList<QListWidgetItem*> found = list->findItems(queue, Qt::MatchExactly);
        listed = found.size() == 1;
        if (listed)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdOkay")), Qt::LeftButton);
    });
    TextReportRequest request;
    request.fileName = QStringLiteral("C:\\R.TXT");
    request.title = QStringLiteral("Two page report");
    PrintProgramReport(tp.program, windows, request);
    ASSERT_TRUE(listed) << "the queue is not in the printer list";
    ASSERT_TRUE(tp.dialogs.texts().size() == 1) << tp.dialogs.texts().join(QStringLiteral(" | ")).toStdString();

    // The job passes the print system's filters and ghostscript; wait for it, for a bounded time.
    QString pdf;
    const QDeadlineTimer deadline(90000);
    while (!deadline.hasExpired() && pdf.isEmpty()) {
        const bool pending = !cups.client(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty();
        const QStringList found = QDir(cups.outFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        if (!pending && !found.isEmpty())
            pdf = QDir(cups.outFolder()).filePath(found.constFirst());
        else
            QTest::qWait(200);
    }
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF from cups-pdf; scheduler log:\n" << cups.errorLog().toStdString();

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts")))) << text.toStdString();
}

} // namespace
