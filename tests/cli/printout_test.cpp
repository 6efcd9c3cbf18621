/*
 * Runs the command line tool as a separate process and checks its exit code, its two output
 * streams and the files it leaves behind, mainly for the printout command. The fixture fixes the
 * locale, and its run helper puts the command name before the arguments. Success is checked as
 * text line by line and as a PDF read back through external tools. The other tests pass bad
 * arguments, targets that are not plain files, a full disk, an oversized input and links leading
 * elsewhere. Two checks depend on rights or programs the machine may lack, and those tests skip
 * themselves.
 */
#include "clirunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// DEMO_DIR has to be a string literal from the build, because it is joined to the path by literal
// concatenation.
const QString kDemoLibrary = QStringLiteral(DEMO_DIR "/c/KORDEX/DATA/BENDING/BENDARIO.DAT");

class PrintoutCommand : public CliTest {
protected:
    // This runs before each test body, so the locale is set before the tool starts. kHeading
    // accepts only slashes in the date and a 12-hour clock with AM or PM; another locale's format
    // would fail the match.
    PrintoutCommand()
    {
        // The heading's date is written in the system's locale.
        setEnv(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        setEnv(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    }

    CliRun run(const QStringList& args) { return runCli(QStringList{QStringLiteral("printout")} + args); }
};

// Anchored at both ends, so stray text around the heading fails. Single and double digit days,
// months and hours both pass, but minutes need two digits: 9:05 AM matches, 9:5 AM does not. The
// gaps may be any width here; the test checks the exact columns itself.
const QRegularExpression kHeading(
    QStringLiteral("^ \\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d{2} [AP]M *H51 CUSTOM BEND TYPE DESCRIPTION *$"));

TEST_F(PrintoutCommand, WritesTheFormulaPrintoutOfOneBendType)
{
    // The code is given in lower case while the expected heading says H51, so this also covers a
    // lookup that ignores case.
    const CliRun r = run({kDemoLibrary, QStringLiteral("h51")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(r.errLines.isEmpty());
    QStringList lines = r.out.split(u'\n');
    // Splitting text that ends in a newline leaves one empty last piece. Taking it off proves the
    // final newline is there and keeps it out of the line count below.
    ASSERT_EQ(lines.takeLast(), QString());
    // Heading, sheet lines 1 to 29, form feed, heading, sheet lines 30 to 60 (the last bend direction).
    ASSERT_EQ(lines.size(), 1 + 29 + 2 + 31);
    for (int i : {0, 31}) {
        EXPECT_EQ(lines[i].size(), 75);
        EXPECT_EQ(lines[i].indexOf(QStringLiteral("H51 CUSTOM")), 26);
        EXPECT_TRUE(kHeading.match(lines[i]).hasMatch()) << lines[i].toStdString();
    }
    EXPECT_EQ(lines[30], QStringLiteral("\f"));
    EXPECT_EQ(lines[2], QStringLiteral("Dimension Letters for this Type ex BCD  BCDE"));
    // An empty sheet line must come out with no padding at all; a line of spaces would fail.
    EXPECT_EQ(lines[7], QString());
    EXPECT_EQ(lines[9], QStringLiteral("Bend Deduct Formula #2                  CD=90*(PI/180)"));
    EXPECT_EQ(lines.last(), QStringLiteral("Bend Direction #3                       1"));
}

TEST_F(PrintoutCommand, PrintsThePrintoutToAPdfWithoutAnyDialog)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
    const QString pdf = dir.filePath(QStringLiteral("t40.pdf"));
    for (const char* ruling : {"yes", "no"}) {
        // Without this, the file from the "yes" pass could satisfy the checks of the "no" pass.
        QFile::remove(pdf);
        const CliRun r = run({kDemoLibrary, QStringLiteral("T40"), QStringLiteral("--pdf"), pdf,
            QStringLiteral("--ruling"), QString::fromLatin1(ruling)});
        ASSERT_EQ(r.exitCode, 0) << ruling << ": " << r.errLines.join(u'\n').toStdString();
        EXPECT_EQ(r.out, QStringLiteral("2 pages written to %1\n").arg(pdf));
        // All white space is dropped because the layout mode spaces words by their position on the
        // page. The expected strings below are therefore written without spaces too.
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                 .remove(QRegularExpression(QStringLiteral("\\s+")));
        EXPECT_TRUE(text.contains(QStringLiteral("T40CUSTOMBENDTYPEDESCRIPTION"))) << ruling;
        EXPECT_TRUE(text.contains(QStringLiteral("BendDeduct,Notanglebased,ex.5*J.5*J"))) << ruling;
        // pdfinfo reports the document's information fields, so this checks the title stored in
        // the PDF and not the text on its pages.
        EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Printout For Bend Type: T40")));
    }
}

TEST_F(PrintoutCommand, ProblemsEndWithOneLineAndTheirExitCode)
{
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString usage = QStringLiteral("; usage: bendario-cli printout [options] FILE CODE");
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    // The exit code tells the kinds of failure apart: 2 for wrong usage, 3 for an input file that
    // cannot be used, 4 for a code the library does not hold, 5 for output that cannot be written.
    // An empty value in "--pdf=" has its own message, distinct from a missing value, and both
    // spellings of --ruling must give the same one.
    const std::vector<Case> cases = {
        {{}, 2, QStringLiteral("missing argument") + usage},
        {{kDemoLibrary}, 2, QStringLiteral("missing argument") + usage},
        {{kDemoLibrary, QStringLiteral("H51"), QStringLiteral("X")}, 2, QStringLiteral("too many arguments") + usage},
        {{kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--color")}, 2,
            QStringLiteral("unknown option --color") + usage},
        {{kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--pdf")}, 2,
            QStringLiteral("missing value after '--pdf'") + usage},
        {{kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--pdf=")}, 2,
            QStringLiteral("--pdf needs a file name, or - for standard output") + usage},
        {{kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--ruling"), QStringLiteral("maybe")}, 2,
            QStringLiteral("--ruling takes yes or no, not \"maybe\"") + usage},
        {{kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--ruling=maybe")}, 2,
            QStringLiteral("--ruling takes yes or no, not \"maybe\"") + usage},
        {{kDemoLibrary, QStringLiteral("  ")}, 2, QStringLiteral("the bend type code is blank") + usage},
        {{kDemoLibrary, QStringLiteral("Q9")}, 4, kDemoLibrary + QStringLiteral(" holds no bend type Q9")},
        {{dir.filePath(QStringLiteral("none.dat")), QStringLiteral("H51")}, 3,
            dir.filePath(QStringLiteral("none.dat")) + QStringLiteral(": no such file")},
        {{folder, QStringLiteral("H51")}, 3, folder + QStringLiteral(": is a folder, not a library file")},
        {{kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--pdf"), dir.filePath(QStringLiteral("no/such/x.pdf"))},
            5, QStringLiteral("Could not write the PDF file")},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        const std::string name = c.args.join(u' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << name;
        EXPECT_TRUE(r.out.isEmpty()) << name;
        // This has to be an ASSERT, since the next check indexes the first error line. A failure
        // here ends the whole test, so the remaining cases are not run.
        ASSERT_EQ(r.errLines.size(), 1) << name << ": " << r.errLines.join(u'\n').toStdString();
        // Only the start of the line is compared, so a message may go on with further detail, such
        // as the path after "Could not write the PDF file".
        EXPECT_TRUE(r.errLines[0].startsWith(QStringLiteral("bendario-cli printout: ") + c.message))
            << name << ": " << r.errLines[0].toStdString();
    }
}

// What lies at --pdf and is no plain file is never replaced: a pipe takes the PDF as a stream, anything else
// is refused. The nodes are made in the test's own folder.
TEST_F(PrintoutCommand, APdfTargetThatIsNoPlainFileIsNeverReplaced)
{
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString received = dir.filePath(QStringLiteral("received"));
    // The reader opens the pipe in its own process: opening it here would wait for the writer.
    QProcess reader;
    reader.setStandardOutputFile(received);
    reader.start(QStringLiteral("cat"), {pipe});
    const CliRun r = run({kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--pdf"), pipe});
    // cat ends when the last writer closes the pipe, so waiting for it ensures the received file
    // is complete before it is read.
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2 pages written to %1\n").arg(pipe));
    // The path must still be there and still not be a regular file; writing a new file and
    // renaming it over the pipe would fail this.
    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    QFile got(received);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    const QByteArray pdf = got.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));

    struct Refused {
        const char* name;
        QString path;
        QString reason;
    };
    // The same pipe serves again: cat has ended by now, so nothing has it open for reading.
    std::vector<Refused> refused = {
        {"a pipe nothing reads", pipe, QStringLiteral("it is a pipe that nothing reads from")},
        {"a folder", dir.filePath(QStringLiteral("folder")), QStringLiteral("it is a folder")},
    };
    QDir().mkpath(dir.filePath(QStringLiteral("folder")));
    // A device of its own, one that takes every write as /dev/full does (needs the right to make nodes).
    const QString device = dir.filePath(QStringLiteral("full"));
    // Where the process may not create device nodes, mknod fails and this case is left out; the
    // pipe and the folder are still checked.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0)
        refused.push_back({"a device", device, QStringLiteral("it is a device, not a file or a terminal")});
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        const QFileInfo before(c.path);
        const CliRun bad = run({kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--pdf"), c.path});
        EXPECT_EQ(bad.exitCode, 5);
        EXPECT_TRUE(bad.out.isEmpty()) << bad.out.toStdString();
        ASSERT_EQ(bad.errLines.size(), 1) << bad.errLines.join(u'\n').toStdString();
        EXPECT_EQ(bad.errLines[0],
            QStringLiteral("bendario-cli printout: cannot write the PDF to %1: %2").arg(c.path, c.reason));
        const QFileInfo after(c.path);
        EXPECT_FALSE(after.isFile());
        EXPECT_EQ(after.isDir(), before.isDir());
    }
}

// A PDF that does not fit on the disk leaves the old one whole, and says so with exit 5.
TEST_F(PrintoutCommand, APdfThatDoesNotFitLeavesTheOldOneWhole)
{
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    // The destructor unmounts on each way out, including an ASSERT that returns early. It runs
    // before the fixture is destroyed, and MNT_DETACH lets the unmount go through even if
    // something still has a file open there.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};
    const QString pdf = disk + QStringLiteral("/out.pdf");
    const CliRun first = run({kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(first.exitCode, 0) << first.errLines.join(u'\n').toStdString();
    QFile good(pdf);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray before = good.readAll();
    good.close();
    // A precondition for the rest: the PDF must be clearly larger than the 4 KB left free below,
    // or the second run could succeed.
    ASSERT_GT(before.size(), 8 * 1024);
    // Fill the disk up to 4 KB.
    {
        QFile filler(disk + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Each block is flushed at once, so a full disk shows up in the loop and not later in the
        // buffer.
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        // Cutting off the last 4096 bytes gives back one block: a filler of 40,960 bytes becomes
        // 36,864. The disk then has room to start a new file but not to finish the PDF.
        filler.resize(std::max<qint64>(0, filler.size() - 4096));
    }
    const CliRun r = run({kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(r.errLines[0].startsWith(QStringLiteral("bendario-cli printout: Could not write the PDF file ") + pdf))
        << r.errLines[0].toStdString();
    // The file was closed above, so opening it again by name reads whatever is at the path now,
    // even if the file was replaced.
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll(), before);
    // The two entries are out.pdf and filler. Hidden files are counted as well, so a partial or
    // temporary file left by the failed run would be noticed.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A report too large to print is the input's fault: exit 3, naming it, and nothing written.
TEST_F(PrintoutCommand, AReportTooLargeToPrintIsAnUnreadableInput)
{
    const QString report = dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(300) << 20)); // sparse
    }
    const QString pdf = dir.filePath(QStringLiteral("huge.pdf"));
    // Uses runCli directly, because run would put printout in front and this is the report
    // command.
    const CliRun r = runCli({QStringLiteral("report"), report, QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.exitCode, 3);
    ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(r.errLines[0].contains(report)) << r.errLines[0].toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
}

// A suite path at --pdf is written as the editor writes its files: not through a link out of the drives,
// neither a folder link on its way nor a link at the file.
TEST_F(PrintoutCommand, APdfSuitePathNeverLeadsOutOfTheDrives)
{
    const QString drives = dir.filePath(QStringLiteral("drives"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(drives + QStringLiteral("/c/KORDEX"));
    QDir().mkpath(outside);
    const QString victim = write(QStringLiteral("outside/victim.pdf"), "keep me");
    ASSERT_TRUE(QFile::link(outside, drives + QStringLiteral("/c/KORDEX/dirlink")));
    ASSERT_TRUE(QFile::link(victim, drives + QStringLiteral("/c/KORDEX/link.pdf")));
    setEnv(QStringLiteral("KORDEX_DRIVES"), drives);
    // The first path goes through a linked folder to a file that does not exist yet, the second
    // names a link to an existing file. Followed blindly, they would create outside/new.pdf and
    // overwrite outside/victim.pdf.
    for (const char* given : {"C:\\KORDEX\\dirlink\\new.pdf", "C:\\KORDEX\\link.pdf"}) {
        SCOPED_TRACE(given);
        const CliRun r
            = run({kDemoLibrary, QStringLiteral("H51"), QStringLiteral("--pdf"), QString::fromLatin1(given)});
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(r.errLines[0].contains(QStringLiteral("outside the drives folder"))) << r.errLines[0].toStdString();
    }
    // Catches a file created through the folder link, hidden ones included; the content check
    // after it catches a write through the file link, which would leave this list unchanged.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("victim.pdf")});
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

} // namespace
