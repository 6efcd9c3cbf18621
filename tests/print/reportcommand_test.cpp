#include "clirunner.h"
#include "poppler.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ReportCommand : public CliTest {
protected:
    ReportCommand() { pdf = dir.filePath(QStringLiteral("out.pdf")); }

    CliRun run(const QStringList& args) { return runCli(QStringList{QStringLiteral("report")} + args); }

    static QString tool(const QString& name, const QStringList& args) { return Poppler::run(name, args); }
    int pages() const
    {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(tool(QStringLiteral("pdfinfo"), {pdf}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    void requirePoppler()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdffonts) is not installed";
    }

    // A setup sheet with `values` on the given lines, each prompt 40 columns wide.
    QByteArray sheet(const QMap<int, QByteArray>& values) const
    {
        QByteArray bytes;
        for (int k = 1; k <= 600; ++k)
            bytes += QByteArray("Prompt").leftJustified(40, ' ') + values.value(k) + "\r\n";
        return bytes;
    }

    QString pdf;
};

TEST_F(ReportCommand, PrintsAReportToPdfWithoutAnyDialog)
{
    requirePoppler();
    const QString report = write(QStringLiteral("r.txt"), "one\r\n\f\r\ntwo\r\n\f\r\nthree\r\n");
    const CliRun r = run({report, QStringLiteral("--pdf"), pdf, QStringLiteral("--title"),
        QStringLiteral("Three pages"), QStringLiteral("--ruling"), QStringLiteral("--rows"),
        QStringLiteral("--first-ruled-row"), QStringLiteral("3")});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_EQ(r.out, QStringLiteral("3 pages written to %1\n").arg(pdf));
    EXPECT_EQ(pages(), 3);
    EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Three pages")));
    // Without a setup sheet the report font is Courier, whose stand-ins (Liberation Mono, Nimbus Mono) say so.
    EXPECT_TRUE(tool(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("Mono")));

    ASSERT_EQ(
        run({report, QStringLiteral("--pdf"), pdf, QStringLiteral("--page-limit"), QStringLiteral("2")}).exitCode, 0);
    EXPECT_EQ(pages(), 2);
}

TEST_F(ReportCommand, NoLineIsLostAfterALongRunOfBlankLines)
{
    requirePoppler();
    QByteArray text = "first\r\nsecond\r\nthird\r\n";
    for (int i = 0; i < 100; ++i)
        text += "\r\n";
    text += "fourth\r\nfifth\r\n";
    const QString report = write(QStringLiteral("r.txt"), text);
    const CliRun r = run({report, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2 pages written to %1\n").arg(pdf));
    auto page = [&](int n) {
        return tool(QStringLiteral("pdftotext"),
            {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n),
                pdf, QStringLiteral("-")})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    EXPECT_EQ(page(1),
        (QStringList{
            QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("\f")}));
    EXPECT_EQ(page(2).mid(0, 2), (QStringList{QStringLiteral("fourth"), QStringLiteral("fifth")}));
}

TEST_F(ReportCommand, TakesTheReportFontFromTheSetupSheet)
{
    requirePoppler();
    const QString report = write(QStringLiteral("r.txt"), "~~LLLCAB,RED,BLUE\r\ntext\r\n");
    const QString setup = write(QStringLiteral("PARMS.TXT"), sheet({{33, "Arial"}, {34, " 14"}, {563, "y"}}));
    const CliRun r = run({report, QStringLiteral("--pdf"), pdf, QStringLiteral("--setup"), setup});
    ASSERT_EQ(r.exitCode, 0) << r.errLines.join(u'\n').toStdString();
    const QString fonts = tool(QStringLiteral("pdffonts"), {pdf});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans-Bold")));
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans ")) || fonts.contains(QStringLiteral("LiberationSans\n")))
        << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("Mono")));
}

TEST_F(ReportCommand, BadInputGivesOneLineAndItsExitCode)
{
    const QString report = write(QStringLiteral("r.txt"), "one\r\n");
    const QString folder = dir.filePath(QStringLiteral("runtime"));
    const QString usage = QStringLiteral("; usage: bendario-cli report [options] FILE --pdf OUT");
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QStringList args;
        int exitCode;
        QString start;
    };
    const Case cases[] = {
        {{dir.filePath(QStringLiteral("missing.txt")), QStringLiteral("--pdf"), pdf}, 3,
            QStringLiteral("bendario-cli report: cannot read the report ")},
        {{folder, QStringLiteral("--pdf"), pdf}, 3, QStringLiteral("bendario-cli report: cannot read the report ")},
        {{report}, 2, QStringLiteral("bendario-cli report: --pdf is missing: give the PDF file to write") + usage},
        {{report, QStringLiteral("--pdf")}, 2, QStringLiteral("bendario-cli report: missing value after '--pdf'")},
        {{report, QStringLiteral("--pdf"), pdf, QStringLiteral("--page-limit"), QStringLiteral("many")}, 2,
            QStringLiteral("bendario-cli report: --page-limit needs a whole number")},
        {{report, QStringLiteral("--pdf"), pdf, QStringLiteral("--first-ruled-row=99999")}, 2,
            QStringLiteral("bendario-cli report: --first-ruled-row needs a whole number from -32768 to 32767")},
        {{report, QStringLiteral("--pdf"), pdf, QStringLiteral("--setup"), dir.filePath(QStringLiteral("NOPARMS.TXT"))},
            3, QStringLiteral("bendario-cli report: cannot read the setup sheet ")},
        {{report, QStringLiteral("--pdf"), pdf, QStringLiteral("--setup"), folder}, 3,
            QStringLiteral("bendario-cli report: cannot read the setup sheet ")},
        {{report, QStringLiteral("--pdf"), dir.filePath(QStringLiteral("no/folder/out.pdf"))}, 5,
            QStringLiteral("bendario-cli report: Could not write the PDF file ")},
        {{report, QStringLiteral("--pdf"), pdf, QStringLiteral("--colour")}, 2,
            QStringLiteral("bendario-cli report: unknown option --colour") + usage},
        {{report, report, QStringLiteral("--pdf"), pdf}, 2,
            QStringLiteral("bendario-cli report: too many arguments") + usage},
        {{pipe, QStringLiteral("--pdf"), pdf}, 3,
            QStringLiteral("bendario-cli report: cannot read the report %1: it is a pipe or a device").arg(pipe)},
        {{report, QStringLiteral("--pdf"), pdf, QStringLiteral("--setup"), pipe}, 3,
            QStringLiteral("bendario-cli report: cannot read the setup sheet %1: it is a pipe or a device").arg(pipe)},
        // Opens, then fails to read (the tool's own memory at address 0).
        {{QStringLiteral("/proc/self/mem"), QStringLiteral("--pdf"), pdf}, 3,
            QStringLiteral("bendario-cli report: cannot read the report /proc/self/mem: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        ASSERT_EQ(r.errLines.size(), 1) << r.errLines.join(u'\n').toStdString();
        EXPECT_TRUE(r.errLines[0].startsWith(c.start)) << r.errLines[0].toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

} // namespace
