#pragma once

// Child processes for the benchmarks: spawned directly (no shell unless asked), with their own
// environment, waited for with their resource use.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Child {

struct Line {
    double seconds = 0; // from the spawn to the line's end
    std::string text;
};

struct Result {
    double seconds = 0; // from the spawn to the end of the process, or to the first line it wrote
    long peakKb = 0; // peak resident memory
    int status = -1;
    std::string firstLine;
    std::vector<Line> lines; // with `untilLine`: each line the child wrote, as it came
};

// Runs `argv` with `extraEnv` ("NAME=value") added to this process's environment. When `untilLine`
// is set the time stops at the first line the child writes to standard output, and each line it writes
// until it closes its output is timed too; otherwise the time stops at its end.
// Standard error goes to /dev/null unless `keepStderr`; standard output too with `discardStdout`.
inline Result Run(const QStringList& argv, const QStringList& extraEnv = {}, bool untilLine = false,
    bool keepStderr = false, bool discardStdout = false)
{
    std::vector<QByteArray> argBytes;
    for (const QString& a : argv)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<char*> args;
    for (QByteArray& a : argBytes)
        args.push_back(a.data());
    args.push_back(nullptr);

    std::vector<QByteArray> envBytes;
    for (const QString& e : extraEnv)
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const QByteArray& x : envBytes) {
            const int eq = x.indexOf('=');
            if (std::strncmp(*e, x.constData(), static_cast<std::size_t>(eq + 1)) == 0)
                replaced = true;
        }
        if (!replaced)
            env.push_back(*e);
    }
    for (QByteArray& e : envBytes)
        env.push_back(e.data());
    env.push_back(nullptr);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (discardStdout)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (!keepStderr)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    Result result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return result;
    }
    std::string text;
    char buffer[4096];
    std::size_t lineStart = 0;
    for (;;) {
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (!untilLine)
            continue;
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (std::size_t end = text.find('\n', lineStart); end != std::string::npos; end = text.find('\n', lineStart)) {
            result.lines.push_back({now, text.substr(lineStart, end - lineStart)});
            lineStart = end + 1;
        }
        if (!result.lines.empty() && result.seconds == 0)
            result.seconds = result.lines.front().seconds;
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!untilLine || result.seconds == 0)
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = status;
    result.peakKb = usage.ru_maxrss;
    result.firstLine = text.substr(0, text.find('\n'));
    return result;
}

// The program's own executable, for a benchmark that runs itself as a child.
inline QString Self()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? QString::fromLocal8Bit(path, n) : QString();
}

} // namespace Child
