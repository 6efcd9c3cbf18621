#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What one run of the real bendario-cli left.
struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QByteArray outBytes; // standard output as written, for a PDF
    QStringList errLines;
};

// Runs bendario-cli in a private temporary folder, its current folder, which also holds the files a test
// writes.
class CliTest : public ::testing::Test {
protected:
    CliTest()
    {
        // Qt warns on standard error when the runtime folder is missing; give the tool one of its own.
        QDir(dir.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Extra environment for every run, e.g. the locale.
    void setEnv(const QString& name, const QString& value) { m_env.insert(name, value); }
    // A variable the runs do not get, even when the test's own environment has it.
    void unsetEnv(const QString& name) { m_unset << name; }

    // `through`, when given, is a program that runs the tool's command line given as its last argument
    // (script(1), for a terminal). `input`, when given, goes to its standard input through a pipe.
    CliRun runCli(const QStringList& args, const QStringList& through = {}, const QByteArray* input = nullptr)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(m_env);
        for (const QString& name : m_unset)
            env.remove(name);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        if (through.isEmpty())
            process.start(QStringLiteral(BENDARIO_CLI), args);
        else
            process.start(
                through.first(), through.mid(1) << (QStringList{QStringLiteral(BENDARIO_CLI)} + args).join(u' '));
        if (input) {
            process.write(*input);
            process.closeWriteChannel();
        }
        CliRun r;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "bendario-cli " << args.join(u' ').toStdString() << " did not finish";
            r.crashed = true;
            return r;
        }
        r.crashed = process.exitStatus() != QProcess::NormalExit;
        r.exitCode = process.exitCode();
        r.outBytes = process.readAllStandardOutput();
        r.out = QString::fromUtf8(r.outBytes);
        r.errLines = QString::fromUtf8(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        return r;
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Standard output of another tool (pdftotext, pdfinfo).
    static QString tool(const QString& name, const QStringList& args)
    {
        QProcess p;
        p.start(name, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir dir;

private:
    QProcessEnvironment m_env;
    QStringList m_unset;
};
