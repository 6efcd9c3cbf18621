#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

// What the fault shim is asked to do to a process (see faultshim.c).
struct FaultSettings {
    QString watch; // FAULT_PATH: files whose path contains this
    int killAt = 0; // FAULT_KILL_AT
    QString failCall; // FAULT_FAIL: open, write, fsync, link or rename
    QString errnoName; // FAULT_ERRNO
    qint64 afterBytes = 0; // FAULT_AFTER_BYTES
    QString countFile; // FAULT_COUNT_FILE
};

// LD_PRELOAD for the shim. A sanitizer runtime must come first in the list, so it goes before the shim.
inline QString ShimPreload()
{
    const QString shim = QStringLiteral(FAULTSHIM_PATH);
    const QString first = QStringLiteral(SANITIZER_RUNTIME);
    return first.isEmpty() ? shim : first + u' ' + shim;
}

inline void SetFaultEnvironment(QProcessEnvironment& env, const FaultSettings& f)
{
    env.insert(QStringLiteral("LD_PRELOAD"), ShimPreload());
    const auto set = [&](const char* name, const QString& value) {
        if (value.isEmpty())
            env.remove(QString::fromLatin1(name));
        else
            env.insert(QString::fromLatin1(name), value);
    };
    set("FAULT_PATH", f.watch);
    set("FAULT_KILL_AT", f.killAt > 0 ? QString::number(f.killAt) : QString());
    set("FAULT_FAIL", f.failCall);
    set("FAULT_ERRNO", f.errnoName);
    set("FAULT_AFTER_BYTES", f.failCall.isEmpty() ? QString() : QString::number(f.afterBytes));
    set("FAULT_COUNT_FILE", f.countFile);
}

struct SaveRun {
    bool killed = false;
    int exitCode = -1;
    qint64 saveMicros = 0; // how long the save took, when it ran through
    QString errorText; // the child's stderr
    QString step; // the step of the save that began last, as the child told it
    QString killedBefore; // the call the shim killed the child before and the name of its file
};

// A file as a kill is told: a file made in a folder (opened through the folder) is "a new file", a
// temporary name of a save is the name with ".*", a file in a lock folder is named with its folder.
inline QString ShownFileName(const QString& hostPath)
{
    const QFileInfo info(hostPath);
    if (info.isDir())
        return QStringLiteral("a new file");
    QString name = info.fileName();
    name.replace(QRegularExpression(QStringLiteral("\\.[A-Za-z0-9]{6}$")), QStringLiteral(".*"));
    const QString folder = info.dir().dirName();
    return folder.startsWith(QStringLiteral(".~lock.")) ? folder + u'/' + name : name;
}

// Runs savechild with `args` under the shim. With `killAfter` the child is killed that long after it says
// that its save starts (or not at all when it has ended by then).
inline SaveRun RunSaveChild(
    const QStringList& args, const FaultSettings& faults, std::optional<std::chrono::microseconds> killAfter)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    SetFaultEnvironment(env, faults);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(SAVECHILD_PATH), args);
    SaveRun run;
    if (!child.waitForStarted(10'000)) {
        run.errorText = child.errorString();
        return run;
    }
    QByteArray out;
    if (killAfter) {
        while (!out.contains("saving\n") && child.waitForReadyRead(10'000))
            out += child.readAllStandardOutput();
        std::this_thread::sleep_for(*killAfter);
        child.kill();
    }
    if (!child.waitForFinished(30'000)) {
        child.kill();
        child.waitForFinished(5'000);
        run.errorText = QStringLiteral("the child did not end in time");
        return run;
    }
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.exitCode = run.killed ? -1 : child.exitCode();
    run.errorText = QString::fromLocal8Bit(child.readAllStandardError());
    out += child.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("saved "))
            run.saveMicros = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("step "))
            run.step = QString::fromUtf8(line.mid(5));
    }
    static const QString kKilled = QStringLiteral("faultshim: killed before ");
    for (const QString& line : run.errorText.split(u'\n')) {
        if (line.startsWith(kKilled)) {
            const QString what = line.mid(kKilled.size());
            const qsizetype of = what.indexOf(QStringLiteral(" of "));
            run.killedBefore = what.left(of) + QStringLiteral(" of ") + ShownFileName(what.mid(of + 4));
        }
    }
    return run;
}

inline QByteArray ReadWhole(const QString& hostPath)
{
    QFile file(hostPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteWhole(const QString& hostPath, const QByteArray& bytes)
{
    QFile file(hostPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Dates a file back, as if it had been left there that long ago.
inline void AgeFile(const QString& hostPath, std::chrono::seconds age)
{
    QFile file(hostPath);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(-age.count()), QFileDevice::FileModificationTime);
}

// The shim's settings for this process while it lives; the shim reads them at every call.
class ScopedFault {
public:
    explicit ScopedFault(const FaultSettings& f)
    {
        set("FAULT_PATH", f.watch);
        set("FAULT_FAIL", f.failCall);
        set("FAULT_ERRNO", f.errnoName);
        set("FAULT_AFTER_BYTES", QString::number(f.afterBytes));
        set("FAULT_KILL_AT", QString());
        set("FAULT_COUNT_FILE", QString());
    }
    ~ScopedFault()
    {
        for (const char* name : {"FAULT_PATH", "FAULT_FAIL", "FAULT_ERRNO", "FAULT_AFTER_BYTES"})
            qunsetenv(name);
    }
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;

private:
    static void set(const char* name, const QString& value)
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
};
