/* A preloaded shim for the crash and I/O fault tests. It watches the files whose path contains FAULT_PATH
 * (a folder, say; a temporary file made with O_TMPFILE is opened through its folder) and, among the open,
 * write, sync, link and rename calls on them:
 *   FAULT_KILL_AT=k       kills the process with SIGKILL just before the k-th such call;
 *   FAULT_FAIL=kind       makes calls of that kind (open for writing, write, fsync, link, rename) fail with
 *   FAULT_ERRNO=name      ENOSPC, EIO, EDQUOT, EROFS or EACCES; writes fail only once FAULT_AFTER_BYTES
 *                         bytes have gone into the file, the write that crosses the limit being cut short
 *                         as on a disk that fills up;
 *   FAULT_FAIL=renamelost does each rename and then reports it failed, as a share whose answer timed out.
 * A process about to be killed writes "faultshim: killed before <call> of <path>" on its stderr.
 * FAULT_COUNT_FILE, when set, receives the number of watched calls made so far, so that a driver knows
 * when a run went through without being killed.
 * The settings are read at every call, so a process may change them between its own saves. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#define MAX_FDS 4096

static char watched[MAX_FDS];
static char* paths[MAX_FDS];
static long long written[MAX_FDS];
static long calls;
static long failures;

/* Lets a test see that the shim is loaded. */
int faultshim_present(void)
{
    return 1;
}

/* The calls failed so far, for a test to tell when its fault was met. */
long faultshim_failures(void)
{
    return __atomic_load_n(&failures, __ATOMIC_SEQ_CST);
}

static int failWith(int e)
{
    __atomic_add_fetch(&failures, 1, __ATOMIC_SEQ_CST);
    return e;
}

static const char* env(const char* name)
{
    const char* v = getenv(name);
    return v && *v ? v : NULL;
}

static int pathWatched(const char* path)
{
    const char* match = env("FAULT_PATH");
    return match && path && strstr(path, match) != NULL;
}

static int fdWatched(int fd)
{
    return fd >= 0 && fd < MAX_FDS && watched[fd];
}

static void noteCount(void)
{
    const char* file = env("FAULT_COUNT_FILE");
    if (!file)
        return;
    static int (*realOpen)(const char*, int, ...);
    static ssize_t (*realWrite)(int, const void*, size_t);
    static int (*realClose)(int);
    if (!realOpen) {
        realOpen = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
        realWrite = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
        realClose = (int (*)(int))dlsym(RTLD_NEXT, "close");
    }
    int fd = realOpen(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char text[32];
    int n = snprintf(text, sizeof text, "%ld\n", calls);
    if (realWrite(fd, text, (size_t)n) < 0) {
        /* the count is advisory */
    }
    realClose(fd);
}

static int errnoByName(const char* name)
{
    static const struct {
        const char* name;
        int value;
    } known[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO}, {"EDQUOT", EDQUOT}, {"EROFS", EROFS}, {"EACCES", EACCES}};
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i) {
        if (name && !strcmp(name, known[i].name))
            return known[i].value;
    }
    /* A misspelt name must not quietly test another fault. */
    fprintf(stderr, "faultshim: unknown FAULT_ERRNO '%s'\n", name ? name : "");
    abort();
}

/* Called before each watched call. Returns an errno to fail the call with, or 0; for a write, `bytes` may
 * come back smaller when only part of it fits below the byte limit. */
static int before(const char* kind, int fd, const char* path, size_t* bytes)
{
    ++calls;
    noteCount();
    const char* killAt = env("FAULT_KILL_AT");
    if (killAt && calls >= atol(killAt)) {
        if (!path && fd >= 0 && fd < MAX_FDS)
            path = paths[fd];
        fprintf(stderr, "faultshim: killed before %s of %s\n", kind, path ? path : "?");
        kill(getpid(), SIGKILL);
    }
    const char* fail = env("FAULT_FAIL");
    if (!fail || strcmp(fail, kind) != 0)
        return 0;
    if (strcmp(kind, "write") != 0)
        return failWith(errnoByName(env("FAULT_ERRNO")));
    const char* after = env("FAULT_AFTER_BYTES");
    long long room = (after ? atoll(after) : 0) - written[fd];
    if (room <= 0)
        return failWith(errnoByName(env("FAULT_ERRNO")));
    if ((long long)*bytes > room)
        *bytes = (size_t)room;
    return 0;
}

static void watchFd(int fd, const char* path)
{
    if (fd >= 0 && fd < MAX_FDS) {
        watched[fd] = (char)pathWatched(path);
        written[fd] = 0;
        free(paths[fd]);
        paths[fd] = watched[fd] ? strdup(path) : NULL;
    }
}

static int needsMode(int flags)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

/* Opening a folder to list it is no file call; opening one for a temporary file is. */
static int openWatched(const char* path, int flags)
{
    if ((flags & O_DIRECTORY) && (flags & O_TMPFILE) != O_TMPFILE)
        return 0;
    return pathWatched(path);
}

#define REAL(ret, name, ...)                                                                                           \
    static ret (*real_##name)(__VA_ARGS__);                                                                            \
    if (!real_##name)                                                                                                  \
    real_##name = (ret(*)(__VA_ARGS__))dlsym(RTLD_NEXT, #name)

#define MODE_ARG(flags, mode)                                                                                          \
    mode_t mode = 0;                                                                                                   \
    if (needsMode(flags)) {                                                                                            \
        va_list ap;                                                                                                    \
        va_start(ap, flags);                                                                                           \
        mode = (mode_t)va_arg(ap, unsigned);                                                                           \
        va_end(ap);                                                                                                    \
    }

/* A file opened only to be read is never failed: the tests of unreadable files use real permissions. */
static int opensForWriting(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) || (flags & O_TMPFILE) == O_TMPFILE;
}

#define OPEN_CHECK(path, flags)                                                                                        \
    if (openWatched(path, flags)) {                                                                                    \
        size_t none = 0;                                                                                               \
        int e = before(opensForWriting(flags) ? "open" : "read", -1, path, &none);                                          \
        if (e) {                                                                                                       \
            errno = e;                                                                                                 \
            return -1;                                                                                                 \
        }                                                                                                              \
    }

int open(const char* path, int flags, ...)
{
    REAL(int, open, const char*, int, ...);
    MODE_ARG(flags, mode);
    OPEN_CHECK(path, flags);
    int fd = real_open(path, flags, mode);
    watchFd(fd, path);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    REAL(int, open64, const char*, int, ...);
    MODE_ARG(flags, mode);
    OPEN_CHECK(path, flags);
    int fd = real_open64(path, flags, mode);
    watchFd(fd, path);
    return fd;
}

int openat(int dirfd, const char* path, int flags, ...)
{
    REAL(int, openat, int, const char*, int, ...);
    MODE_ARG(flags, mode);
    OPEN_CHECK(path, flags);
    int fd = real_openat(dirfd, path, flags, mode);
    watchFd(fd, path);
    return fd;
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    REAL(int, openat64, int, const char*, int, ...);
    MODE_ARG(flags, mode);
    OPEN_CHECK(path, flags);
    int fd = real_openat64(dirfd, path, flags, mode);
    watchFd(fd, path);
    return fd;
}

int close(int fd)
{
    REAL(int, close, int);
    if (fd >= 0 && fd < MAX_FDS)
        watched[fd] = 0;
    return real_close(fd);
}

#define WRITE_CHECK(fd, n)                                                                                             \
    int e = before("write", fd, NULL, &n);                                                                                 \
    if (e) {                                                                                                           \
        errno = e;                                                                                                     \
        return -1;                                                                                                     \
    }

static void noteWritten(int fd, ssize_t r)
{
    if (r > 0)
        written[fd] += r;
}

ssize_t write(int fd, const void* buf, size_t n)
{
    REAL(ssize_t, write, int, const void*, size_t);
    if (!fdWatched(fd))
        return real_write(fd, buf, n);
    WRITE_CHECK(fd, n);
    ssize_t r = real_write(fd, buf, n);
    noteWritten(fd, r);
    return r;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t off)
{
    REAL(ssize_t, pwrite64, int, const void*, size_t, off_t);
    if (!fdWatched(fd))
        return real_pwrite64(fd, buf, n, off);
    WRITE_CHECK(fd, n);
    ssize_t r = real_pwrite64(fd, buf, n, off);
    noteWritten(fd, r);
    return r;
}

ssize_t writev(int fd, const struct iovec* iov, int count)
{
    REAL(ssize_t, writev, int, const struct iovec*, int);
    if (!fdWatched(fd))
        return real_writev(fd, iov, count);
    size_t n = 0;
    for (int i = 0; i < count; ++i)
        n += iov[i].iov_len;
    const size_t asked = n;
    WRITE_CHECK(fd, n);
    if (n < asked) {
        /* Cut short: write the first n bytes as one plain write. */
        if (count > 0 && iov[0].iov_len >= n)
            return write(fd, iov[0].iov_base, n);
        errno = EIO;
        return -1;
    }
    ssize_t r = real_writev(fd, iov, count);
    noteWritten(fd, r);
    return r;
}

/* The system's in-kernel copy writes to `out` as a write would. */
ssize_t copy_file_range(int in, off64_t* inOff, int out, off64_t* outOff, size_t n, unsigned int flags)
{
    REAL(ssize_t, copy_file_range, int, off64_t*, int, off64_t*, size_t, unsigned int);
    if (!fdWatched(out))
        return real_copy_file_range(in, inOff, out, outOff, n, flags);
    WRITE_CHECK(out, n);
    ssize_t r = real_copy_file_range(in, inOff, out, outOff, n, flags);
    noteWritten(out, r);
    return r;
}

#define CALL_CHECK(kind, fd, path)                                                                                     \
    size_t none = 0;                                                                                                   \
    int e = before(kind, fd, path, &none);                                                                                  \
    if (e) {                                                                                                           \
        errno = e;                                                                                                     \
        return -1;                                                                                                     \
    }

int fsync(int fd)
{
    REAL(int, fsync, int);
    if (fdWatched(fd)) {
        CALL_CHECK("fsync", fd, NULL);
    }
    return real_fsync(fd);
}

int fdatasync(int fd)
{
    REAL(int, fdatasync, int);
    if (fdWatched(fd)) {
        CALL_CHECK("fsync", fd, NULL);
    }
    return real_fdatasync(fd);
}

int link(const char* from, const char* to)
{
    REAL(int, link, const char*, const char*);
    if (pathWatched(from) || pathWatched(to)) {
        CALL_CHECK("link", -1, to);
    }
    return real_link(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    REAL(int, linkat, int, const char*, int, const char*, int);
    if (pathWatched(from) || pathWatched(to)) {
        CALL_CHECK("link", -1, to);
    }
    return real_linkat(fromDir, from, toDir, to, flags);
}

/* A rename that was done, reported failed. */
static int answerLost(int result, const char* from, const char* to)
{
    const char* fail = env("FAULT_FAIL");
    if (result != 0 || !fail || strcmp(fail, "renamelost") != 0 || !(pathWatched(from) || pathWatched(to)))
        return result;
    errno = failWith(errnoByName(env("FAULT_ERRNO")));
    return -1;
}

int rename(const char* from, const char* to)
{
    REAL(int, rename, const char*, const char*);
    if (pathWatched(from) || pathWatched(to)) {
        CALL_CHECK("rename", -1, to);
    }
    return answerLost(real_rename(from, to), from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    REAL(int, renameat, int, const char*, int, const char*);
    if (pathWatched(from) || pathWatched(to)) {
        CALL_CHECK("rename", -1, to);
    }
    return answerLost(real_renameat(fromDir, from, toDir, to), from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    REAL(int, renameat2, int, const char*, int, const char*, unsigned int);
    if (pathWatched(from) || pathWatched(to)) {
        CALL_CHECK("rename", -1, to);
    }
    return answerLost(real_renameat2(fromDir, from, toDir, to, flags), from, to);
}
