#include "clirunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kDemoLibrary = QStringLiteral(DEMO_DIR "/c/KORDEX/DATA/BENDING/BENDARIO.DAT");

class PrintoutCommand : public CliTest {
protected:
    PrintoutCommand()
    {
        // The heading's date is written in the system's locale.
        setEnv(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        setEnv(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    }

    CliRun run(const QStringList& args) { return runCli(QStringList{QStringLiteral("printout")} + args); }
};

const QRegularExpression kHeading(
    QStringLiteral("^ \\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d{2} [AP]M *H51 CUSTOM BEND TYPE DESCRIPTION *$"));

TEST_F(PrintoutCommand, WritesTheFormulaPrintoutOfOneBendType)
{
    const CliRun r = run({kDemoLibrary, QStringLiteral("h51")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_TRUE(r.errLines.isEmpty());
    QStringList lines = r.out.split(u'\n');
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
        QFile::remove(pdf);
        const CliRun r = run({kDemoLibrary, QStringLiteral("T40"), QStringLiteral("--pdf"), pdf,
            QStringLiteral("--ruling"), QString::fromLatin1(ruling)});
        ASSERT_EQ(r.exitCode, 0) << ruling << ": " << r.errLines.join(u'\n').toStdString();
        EXPECT_EQ(r.out, QStringLiteral("2 pages written to %1\n").arg(pdf));
        const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                 .remove(QRegularExpression(QStringLiteral("\\s+")));
        EXPECT_TRUE(text.contains(QStringLiteral("T40CUSTOMBENDTYPEDESCRIPTION"))) << ruling;
        EXPECT_TRUE(text.contains(QStringLiteral("BendDeduct,Notanglebased,ex.5*J.5*J"))) << ruling;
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
        ASSERT_EQ(r.errLines.size(), 1) << name << ": " << r.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(r.errLines[0].startsWith(QStringLiteral("bendario-cli printout: ") + c.message))
            << name << ": " << r.errLines[0].toStdString();
    }
}

} // namespace
