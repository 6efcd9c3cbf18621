#include "clirunner.h"
#include "library/bendtypelibrary.h"
#include "librarybytes.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

BendTypeLibrary library(const QStringList& codes)
{
    BendTypeLibrary lib(static_cast<int>(codes.size()));
    for (int i = 1; i <= lib.count(); ++i) {
        lib[i].setTypeName(codes[i - 1]);
        lib[i].setHeavyLight(QStringLiteral("H"));
        lib[i].setDimLetters(QStringLiteral("BCD"));
    }
    return lib;
}

// A setup sheet: a 40-column prompt and the value on each line given.
QByteArray sheet(const QMap<int, QByteArray>& values)
{
    QByteArray bytes;
    for (int k = 1; k <= 600; ++k)
        bytes += QByteArray("Setup line").leftJustified(40, ' ') + values.value(k) + "\r\n";
    return bytes;
}

// Every file under a folder with its bytes and modification time.
QMap<QString, std::pair<QByteArray, QDateTime>> snapshot(const QString& root)
{
    QMap<QString, std::pair<QByteArray, QDateTime>> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files.insert(path, {file.readAll(), it.fileInfo().lastModified()});
    }
    return files;
}

class CommandLine : public CliTest {
protected:
    CommandLine()
    {
        drives = dir.filePath(QStringLiteral("drives"));
        QDir().mkpath(drives + QStringLiteral("/c"));
        setEnv(QStringLiteral("KORDEX_DRIVES"), drives);
        file = write(QStringLiteral("lib.dat"), bytesOf(library({QStringLiteral("H51"), QStringLiteral("Z7")})));
    }

    CliRun run(const QStringList& args) { return runCli(args); }
    static std::string text(const CliRun& r) { return (r.out + u'\n' + r.errLines.join(u'\n')).toStdString(); }
    bool havePoppler() const { return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(); }
    QString pdfInfo(const QString& pdf) const { return tool(QStringLiteral("pdfinfo"), {pdf}); }

    QString drives;
    QString file;
};

TEST_F(CommandLine, AnOptionsValueMayFollowAnEqualsSignOrComeNext)
{
    const QString report = write(QStringLiteral("r.txt"), "one\r\n\f\r\ntwo\r\n");
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    struct Case {
        QStringList apart;
        QStringList joined;
    };
    const Case cases[] = {
        {{QStringLiteral("dump"), file, QStringLiteral("--code"), QStringLiteral("Z7")},
            {QStringLiteral("dump"), QStringLiteral("--code=Z7"), file}},
        {{QStringLiteral("printout"), file, QStringLiteral("H51"), QStringLiteral("--ruling"), QStringLiteral("no"),
             QStringLiteral("--pdf"), pdf},
            {QStringLiteral("printout"), QStringLiteral("--ruling=no"), QStringLiteral("--pdf=") + pdf, file,
                QStringLiteral("H51")}},
        {{QStringLiteral("report"), report, QStringLiteral("--pdf"), pdf, QStringLiteral("--title"),
             QStringLiteral("Two"), QStringLiteral("--page-limit"), QStringLiteral("1")},
            {QStringLiteral("report"), QStringLiteral("--page-limit=1"), QStringLiteral("--title=Two"),
                QStringLiteral("--pdf=") + pdf, report}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart.join(u' ').toStdString());
        QFile::remove(pdf);
        const CliRun apart = run(c.apart);
        ASSERT_EQ(apart.exitCode, 0) << text(apart);
        const QString info = havePoppler() && QFile::exists(pdf) ? pdfInfo(pdf) : QString();
        QFile::remove(pdf);
        const CliRun joined = run(c.joined);
        ASSERT_EQ(joined.exitCode, 0) << text(joined);
        EXPECT_EQ(joined.out, apart.out);
        EXPECT_TRUE(joined.errLines.isEmpty()) << text(joined);
        if (!info.isEmpty()) {
            const auto pages
                = [](const QString& s) { return s.section(QStringLiteral("Pages:"), 1).section(u'\n', 0, 0); };
            EXPECT_EQ(pages(pdfInfo(pdf)), pages(info));
        }
    }
}

TEST_F(CommandLine, ListShowAndCheckWriteJson)
{
    BendTypeLibrary lib = library({QStringLiteral("H51"), QStringLiteral("Z7"), QStringLiteral("h51")});
    lib[2].setBendDirection(4, 9);
    lib[2].setLegFormula(1, QStringLiteral("O=B\x01+D"));
    const QString path = write(QStringLiteral("json.dat"), bytesOf(lib) + "xy");
    const auto json = [&](const QStringList& args, int exitCode) {
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, exitCode) << text(r);
        EXPECT_TRUE(r.errLines.isEmpty()) << text(r);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(r.outBytes, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << text(r);
        return document;
    };

    const QJsonArray listed = json({QStringLiteral("list"), path, QStringLiteral("--json")}, 0).array();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[1].toObject(),
        QJsonObject({{QStringLiteral("record"), 2}, {QStringLiteral("code"), QStringLiteral("Z7")}}));
    EXPECT_EQ(listed[2][u"code"].toString(), QStringLiteral("h51"));

    const QJsonObject shown
        = json({QStringLiteral("show"), QStringLiteral("--json"), path, QStringLiteral("z7")}, 0).object();
    EXPECT_EQ(shown[u"record"].toInt(), 2);
    EXPECT_EQ(shown[u"code"].toString(), QStringLiteral("Z7"));
    const QJsonArray lines = shown[u"lines"].toArray();
    ASSERT_EQ(lines.size(), 66);
    EXPECT_EQ(lines[1].toObject(),
        QJsonObject({{QStringLiteral("line"), 2},
            {QStringLiteral("prompt"), QStringLiteral("Dimension Letters for this Type ex BCD")},
            {QStringLiteral("value"), QStringLiteral("BCD")}}));
    // The sheet shows the record's text as it is; JSON escapes what a terminal would not show.
    EXPECT_EQ(lines[24][u"value"].toString(), QStringLiteral("O=B\x01+D"));

    const QJsonObject checked = json({QStringLiteral("check"), path, QStringLiteral("--json")}, 1).object();
    EXPECT_EQ(checked[u"file"].toString(), path);
    EXPECT_EQ(checked[u"bytes"].toInt(), 3 * 831 + 2);
    EXPECT_EQ(checked[u"records"].toInt(), 3);
    EXPECT_EQ(checked[u"trailingBytes"].toInt(), 2);
    EXPECT_FALSE(checked[u"empty"].toBool());
    const QJsonArray problems = checked[u"problems"].toArray();
    ASSERT_EQ(problems.size(), 3);
    EXPECT_FALSE(problems[0].toObject().contains(u"record"));
    EXPECT_EQ(problems[1][u"record"].toInt(), 3);
    EXPECT_EQ(problems[1][u"text"].toString(), QStringLiteral("code H51 is held by records 1, 3"));
    EXPECT_EQ(problems[2][u"record"].toInt(), 2);

    const QJsonObject clean = json({QStringLiteral("check"), file, QStringLiteral("--json")}, 0).object();
    EXPECT_TRUE(clean[u"problems"].toArray().isEmpty());
}

TEST_F(CommandLine, SuitePathsGoThroughTheDrivesFolder)
{
    QDir().mkpath(drives + QStringLiteral("/c/KORDEX/DATA/BENDING"));
    QDir().mkpath(drives + QStringLiteral("/unc/server/share"));
    const QByteArray onC = bytesOf(library({QStringLiteral("C1")}));
    write(QStringLiteral("drives/c/KORDEX/DATA/BENDING/BENDARIO.DAT"), onC);
    write(QStringLiteral("drives/unc/server/share/LIB.DAT"), bytesOf(library({QStringLiteral("U1")})));
    const QString report = write(QStringLiteral("drives/c/REPORT.TXT"), "one\r\n");
    struct Case {
        QString path;
        QString listed;
    };
    const Case cases[] = {
        {QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT"), QStringLiteral("1\tC1\n")},
        {QStringLiteral("c:\\kordex\\data\\bending\\bendario.dat"), QStringLiteral("1\tC1\n")},
        {QStringLiteral("\\\\server\\share\\lib.dat"), QStringLiteral("1\tU1\n")},
        {QStringLiteral("\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT"), QStringLiteral("1\tC1\n")},
        // Any other path is this host's, taken as it is.
        {file, QStringLiteral("1\tH51\n2\tZ7\n")},
        {QStringLiteral("lib.dat"), QStringLiteral("1\tH51\n2\tZ7\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const CliRun r = run({QStringLiteral("list"), c.path});
        EXPECT_EQ(r.exitCode, 0) << text(r);
        EXPECT_EQ(r.out, c.listed);
    }

    // A suite path that leads nowhere names both the path given and where it led.
    const CliRun missing = run({QStringLiteral("check"), QStringLiteral("D:\\NONE.DAT")});
    EXPECT_EQ(missing.exitCode, 3);
    ASSERT_EQ(missing.errLines.size(), 1);
    EXPECT_EQ(missing.errLines[0],
        QStringLiteral("bendario-cli check: D:\\NONE.DAT (%1/d/NONE.DAT): no such file").arg(drives));

    // The report, its setup sheet and the PDF too.
    write(QStringLiteral("drives/c/KORDEX/SYSTEM/PARMS.TXT"), sheet({{33, "Courier"}}));
    const CliRun printed = run({QStringLiteral("report"), QStringLiteral("C:\\REPORT.TXT"), QStringLiteral("--setup"),
        QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.TXT"), QStringLiteral("--pdf"), QStringLiteral("C:\\OUT.PDF")});
    ASSERT_EQ(printed.exitCode, 0) << text(printed);
    EXPECT_EQ(printed.out, QStringLiteral("1 page written to C:\\OUT.PDF\n"));
    EXPECT_TRUE(QFile::exists(drives + QStringLiteral("/c/OUT.PDF")));
    EXPECT_TRUE(QFile::exists(report));
}

TEST_F(CommandLine, InstalledLibraryComesFromTheSetupSheetAndNothingIsWritten)
{
    // PARMSDRV.TXT on C points to drive D, whose setup sheet names data drive E. The sheet asks for the data
    // drive question and a queued update waits: the tool neither asks nor merges. The drive rule gives "e:".
    write(QStringLiteral("drives/c/KORDEX/SYSTEM/PARMSDRV.TXT"), "  D:  \r\n");
    write(QStringLiteral("drives/d/KORDEX/SYSTEM/PARMS.TXT"), sheet({{1, "D:"}, {2, "e"}, {518, "Y"}}));
    write(QStringLiteral("drives/d/KORDEX/SYSTEM/PARMS.que"), sheet({{2, "F:"}}));
    write(QStringLiteral("drives/e/KORDEX/DATA/BENDING/BENDARIO.DAT"),
        bytesOf(library({QStringLiteral("E1"), QStringLiteral("E2")})));
    const auto before = snapshot(drives);

    const QStringList installed{QStringLiteral("--installed")};
    const CliRun listed = run(QStringList{QStringLiteral("list")} + installed);
    EXPECT_EQ(listed.exitCode, 0) << text(listed);
    EXPECT_EQ(listed.out, QStringLiteral("1\tE1\n2\tE2\n"));
    EXPECT_TRUE(listed.errLines.isEmpty()) << text(listed);
    const CliRun checked = run({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--installed")});
    EXPECT_EQ(checked.exitCode, 0) << text(checked);
    EXPECT_EQ(QJsonDocument::fromJson(checked.outBytes)[u"file"].toString(),
        QStringLiteral("e:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT"));
    const CliRun shown = run({QStringLiteral("show"), QStringLiteral("--installed"), QStringLiteral("e2")});
    EXPECT_EQ(shown.exitCode, 0) << text(shown);
    EXPECT_EQ(run({QStringLiteral("printout"), QStringLiteral("--installed"), QStringLiteral("E1")}).exitCode, 0);
    EXPECT_EQ(run({QStringLiteral("dump"), QStringLiteral("--installed"), QStringLiteral("--code=E9")}).exitCode, 4);

    EXPECT_EQ(snapshot(drives), before);

    const CliRun both = run({QStringLiteral("list"), file, QStringLiteral("--installed")});
    EXPECT_EQ(both.exitCode, 2);
    ASSERT_EQ(both.errLines.size(), 1);
    EXPECT_TRUE(both.errLines[0].startsWith(QStringLiteral("bendario-cli list: give either FILE or --installed")))
        << text(both);

    // Without a pointer file the setup sheet is on C; without a setup sheet the library is not known.
    QFile::remove(drives + QStringLiteral("/c/KORDEX/SYSTEM/PARMSDRV.TXT"));
    const CliRun noSheet = run(QStringList{QStringLiteral("list")} + installed);
    EXPECT_EQ(noSheet.exitCode, 3);
    ASSERT_EQ(noSheet.errLines.size(), 1);
    EXPECT_TRUE(noSheet.errLines[0].startsWith(
        QStringLiteral("bendario-cli list: no setup sheet C:\\KORDEX\\SYSTEM\\PARMS.TXT")))
        << text(noSheet);
    write(QStringLiteral("drives/c/KORDEX/SYSTEM/PARMS.TXT"), sheet({}));
    write(QStringLiteral("drives/c/KORDEX/DATA/BENDING/BENDARIO.DAT"), bytesOf(library({QStringLiteral("C7")})));
    const CliRun onC = run(QStringList{QStringLiteral("list")} + installed);
    EXPECT_EQ(onC.exitCode, 0) << text(onC);
    EXPECT_EQ(onC.out, QStringLiteral("1\tC7\n"));
}

TEST_F(CommandLine, StandardErrorIsQuietWhenAllIsWell)
{
    // As under cron or ssh: no runtime folder, no display.
    unsetEnv(QStringLiteral("XDG_RUNTIME_DIR"));
    unsetEnv(QStringLiteral("DISPLAY"));
    unsetEnv(QStringLiteral("WAYLAND_DISPLAY"));
    unsetEnv(QStringLiteral("QT_QPA_PLATFORM"));
    const QString report = write(QStringLiteral("r.txt"), "one\r\n");
    const QString pdf = dir.filePath(QStringLiteral("quiet.pdf"));
    const QList<QStringList> commands = {
        {QStringLiteral("list"), file},
        {QStringLiteral("check"), file},
        {QStringLiteral("printout"), file, QStringLiteral("H51")},
        {QStringLiteral("printout"), file, QStringLiteral("H51"), QStringLiteral("--pdf"), pdf},
        {QStringLiteral("report"), report, QStringLiteral("--pdf"), pdf},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.errLines.isEmpty()) << r.errLines.join(u'\n').toStdString();
    }
}

TEST_F(CommandLine, PdfGoesToStandardOutputForADash)
{
    const QString report = write(QStringLiteral("r.txt"), "one\r\n\f\r\ntwo\r\n");
    struct Case {
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {{QStringLiteral("report"), report, QStringLiteral("--pdf"), QStringLiteral("-")},
            QStringLiteral("2 pages written to standard output")},
        {{QStringLiteral("printout"), file, QStringLiteral("Z7"), QStringLiteral("--pdf=-")},
            QStringLiteral("1 page written to standard output")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = run(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
        EXPECT_EQ(r.errLines, QStringList{c.message});
        EXPECT_TRUE(r.outBytes.startsWith("%PDF-")) << r.outBytes.left(20).toStdString();
        EXPECT_TRUE(r.outBytes.trimmed().endsWith("%%EOF"));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("-"))));
        if (havePoppler()) {
            const QString pdf = write(QStringLiteral("from-stdout.pdf"), r.outBytes);
            EXPECT_TRUE(pdfInfo(pdf).contains(QStringLiteral("Pages:"))) << "poppler cannot read it";
        }
    }
}

TEST_F(CommandLine, NoPdfIsWrittenToATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (bsdutils) is not installed";
    const QString report = write(QStringLiteral("r.txt"), "one\r\n");
    // script(1) gives the tool a terminal for its standard output, and both its streams come out of ours.
    const CliRun r = runCli({QStringLiteral("report"), report, QStringLiteral("--pdf"), QStringLiteral("-")},
        {QStringLiteral("script"), QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("/dev/null"),
            QStringLiteral("-c")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("bendario-cli report: standard output is a terminal; redirect it, or give --pdf a file name")))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("%PDF")));
}

} // namespace

namespace {

// The shared libraries a running bendario-cli has loaded, once it waits for its standard input.
QString loadedWhileWaiting(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(BENDARIO_CLI), args);
    if (!process.waitForStarted())
        return {};
    const QString maps = QStringLiteral("/proc/%1/maps").arg(process.processId());
    const QString stat = QStringLiteral("/proc/%1/stat").arg(process.processId());
    QString loaded;
    for (int i = 0; i < 200; ++i) {
        QFile statFile(stat);
        const bool asleep = statFile.open(QIODevice::ReadOnly) && statFile.readAll().contains(") S ");
        QFile mapsFile(maps);
        if (asleep && mapsFile.open(QIODevice::ReadOnly)) {
            loaded = QString::fromUtf8(mapsFile.readAll());
            if (loaded.contains(QStringLiteral("libQt6Core")))
                break;
        }
        QThread::msleep(20);
    }
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return loaded;
}

TEST(Loading, OnlyThePdfCommandsLoadQtGui)
{
    const QString reading = loadedWhileWaiting({QStringLiteral("check"), QStringLiteral("-")});
    ASSERT_TRUE(reading.contains(QStringLiteral("libQt6Core"))) << "the tool did not wait for its input";
    EXPECT_FALSE(reading.contains(QStringLiteral("libQt6Gui")));
    const QString drawing = loadedWhileWaiting(
        {QStringLiteral("printout"), QStringLiteral("-"), QStringLiteral("H51"), QStringLiteral("--pdf=x.pdf")});
    EXPECT_TRUE(drawing.contains(QStringLiteral("libQt6Gui")));
}

} // namespace
