// Every command's output that cannot be written: a file size limit that stands for a full disk, a closed
// standard output, and a reader that goes away early.
#include "clirunner.h"
#include "filesizelimit.h"
#include "library/bendtypelibrary.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class Output : public CliTest {
protected:
    Output()
    {
        BendTypeLibrary lib(60);
        for (int i = 1; i <= lib.count(); ++i) {
            lib[i].setTypeName(QStringLiteral("H%1").arg(i));
            lib[i].setDimLetters(QStringLiteral("BCD"));
        }
        // Two records of one code: check has a problem to write.
        lib[60].setTypeName(QStringLiteral("H1"));
        file = write(QStringLiteral("lib.dat"), QByteArray(lib.data(), lib.byteSize()));
    }

    // The commands that read a library, and the tool's own answers, each with more than a few bytes to say.
    QList<QStringList> commands() const
    {
        return {
            {QStringLiteral("list"), file},
            {QStringLiteral("list"), QStringLiteral("--json"), file},
            {QStringLiteral("show"), file, QStringLiteral("H2")},
            {QStringLiteral("show"), QStringLiteral("--json"), file, QStringLiteral("H2")},
            {QStringLiteral("dump"), file},
            {QStringLiteral("check"), file},
            {QStringLiteral("check"), QStringLiteral("--json"), file},
            {QStringLiteral("printout"), file, QStringLiteral("H2")},
            {QStringLiteral("--help")},
            {QStringLiteral("list"), QStringLiteral("--help")},
            {QStringLiteral("--version")},
        };
    }

    struct Ended {
        bool crashed = true;
        int exitCode = -1;
        QString err;
    };

    static Ended ended(QProcess& process)
    {
        Ended e;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "bendario-cli did not finish";
            return e;
        }
        e.crashed = process.exitStatus() != QProcess::NormalExit;
        e.exitCode = process.exitCode();
        e.err = QString::fromUtf8(process.readAllStandardError());
        return e;
    }

    QString file;
};

TEST_F(Output, AFullDiskIsExitFiveWithOneLine)
{
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    for (const QStringList& args : commands()) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess process;
        process.setStandardOutputFile(out);
        Ended e;
        {
            // Room for 10 bytes, as on a disk that fills during the write.
            const FileSizeLimit limit(10);
            process.start(QStringLiteral(BENDARIO_CLI), args);
            e = ended(process);
        }
        EXPECT_FALSE(e.crashed);
        EXPECT_EQ(e.exitCode, 5);
        const QString command = args.first().startsWith(u'-') ? QString() : u' ' + args.first();
        EXPECT_EQ(
            e.err, QStringLiteral("bendario-cli%1: cannot write to standard output: File too large\n").arg(command));
    }
}

TEST_F(Output, AClosedStandardOutputIsExitFiveWithOneLine)
{
    for (const QStringList& args : commands()) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess process;
        process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        process.start(QStringLiteral(BENDARIO_CLI), args);
        const Ended e = ended(process);
        EXPECT_FALSE(e.crashed);
        EXPECT_EQ(e.exitCode, 5);
        EXPECT_TRUE(e.err.endsWith(QStringLiteral(": cannot write to standard output: it is closed\n")))
            << e.err.toStdString();
        EXPECT_EQ(e.err.count(u'\n'), 1) << e.err.toStdString();
    }
}

TEST_F(Output, AReaderThatGoesAwayEndsItQuietly)
{
    // 150,000 empty records, without using the disk: more than a megabyte of list and of dump.
    const QString large = write(QStringLiteral("large.dat"), QByteArray());
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(qint64(150'000) * 831));
    }
    struct Case {
        QStringList args;
        qint64 readFirst; // bytes read before the pipe is closed
    };
    const Case cases[] = {
        {{QStringLiteral("list"), large}, 64 * 1024},
        {{QStringLiteral("list"), QStringLiteral("--json"), large}, 64 * 1024},
        {{QStringLiteral("dump"), large}, 1024 * 1024},
        {{QStringLiteral("check"), large}, 0},
        {{QStringLiteral("show"), file, QStringLiteral("H1")}, 0},
        {{QStringLiteral("printout"), file, QStringLiteral("H1")}, 0},
        {{QStringLiteral("--help")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // A pipe of our own: QProcess keeps reading its own after closing the channel.
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        // With nothing to read first the reader is gone before the tool starts: its whole output would
        // otherwise fit in the pipe and could be written before the close.
        if (c.readFirst == 0)
            ::close(pipe[0]);
        QProcess process;
        process.setChildProcessModifier([pipe] {
            ::dup2(pipe[1], STDOUT_FILENO);
            ::close(pipe[0]);
            ::close(pipe[1]);
        });
        process.start(QStringLiteral(BENDARIO_CLI), c.args);
        ::close(pipe[1]);
        ASSERT_TRUE(process.waitForStarted());
        qint64 read = 0;
        char buffer[65536];
        while (c.readFirst > 0 && read < c.readFirst) {
            const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            read += got;
        }
        EXPECT_GE(read, c.readFirst);
        if (c.readFirst > 0)
            ::close(pipe[0]);
        const Ended e = ended(process);
        EXPECT_FALSE(e.crashed) << "ended by a signal";
        EXPECT_EQ(e.exitCode, 5);
        EXPECT_TRUE(e.err.isEmpty()) << e.err.toStdString();
    }
}

} // namespace
