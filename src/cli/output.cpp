#include "cli/output.h"

#include "cli/cli.h"

#include <QIODevice>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

qint64 writeSome(int fd, const char* data, qint64 size)
{
#ifdef Q_OS_WIN
    return _write(fd, data, static_cast<unsigned>(qMin<qint64>(size, 1 << 30)));
#else
    return ::write(fd, data, static_cast<size_t>(size));
#endif
}

} // namespace

// What a QTextStream over the output writes goes into the output's own buffer.
class CliOutputDevice : public QIODevice {
public:
    explicit CliOutputDevice(CliOutput& output)
        : m_output(output)
    {
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Qt code is on the stack: a failure is kept for the next write or flush, never thrown from here.
        qint64 left = size;
        while (left > 0) {
            if (m_output.m_used == CliOutput::kBufferSize)
                m_output.drain();
            const qint64 n = qMin(left, CliOutput::kBufferSize - m_output.m_used);
            std::memcpy(m_output.m_buffer.get() + m_output.m_used, data, static_cast<size_t>(n));
            m_output.m_used += n;
            data += n;
            left -= n;
        }
        return size;
    }

private:
    CliOutput& m_output;
};

CliOutput::CliOutput(int fd, const char* name, OnFailure onFailure)
    : m_fd(fd)
    , m_name(name)
    , m_onFailure(onFailure)
    , m_buffer(new char[kBufferSize])
{
}

CliOutput::~CliOutput() = default;

void CliOutput::drain()
{
    const char* at = m_buffer.get();
    qint64 left = m_used;
    while (left > 0 && m_errno == 0) {
        const qint64 n = writeSome(m_fd, at, left);
        if (n < 0) {
            if (errno != EINTR)
                m_errno = errno;
            continue;
        }
        if (n == 0) {
            m_errno = ENOSPC;
            break;
        }
        at += n;
        left -= n;
    }
    m_used = 0;
}

void CliOutput::failIfThrowing()
{
    if (m_errno != 0 && m_onFailure == OnFailure::Throw)
        Fail(kExitUnwritable, readerGone() ? QString() : failure());
}

void CliOutput::flushText()
{
    if (m_text)
        m_text->flush();
}

char* CliOutput::room(qsizetype size)
{
    flushText();
    if (kBufferSize - m_used < size) {
        drain();
        failIfThrowing();
    }
    return m_buffer.get() + m_used;
}

void CliOutput::write(const char* data, qsizetype size)
{
    flushText();
    while (size > 0) {
        if (m_used == kBufferSize) {
            drain();
            failIfThrowing();
        }
        const qsizetype n = qMin(size, kBufferSize - m_used);
        std::memcpy(m_buffer.get() + m_used, data, static_cast<size_t>(n));
        m_used += n;
        data += n;
        size -= n;
    }
}

CliOutput& CliOutput::operator<<(QStringView text)
{
    if (text.isEmpty())
        return *this;
    // At most three bytes of UTF-8 for each UTF-16 unit.
    if (text.size() * 3 <= kBufferSize) {
        char* at = room(text.size() * 3);
        const QByteArray bytes = text.toUtf8();
        std::memcpy(at, bytes.constData(), static_cast<size_t>(bytes.size()));
        commit(at + bytes.size());
        return *this;
    }
    write(text.toUtf8());
    return *this;
}

CliOutput& CliOutput::operator<<(QLatin1StringView text)
{
    return *this << QStringView(QString(text));
}

CliOutput& CliOutput::operator<<(const char* text)
{
    write(text, static_cast<qsizetype>(std::strlen(text)));
    return *this;
}

CliOutput& CliOutput::operator<<(char c)
{
    char* at = room(1);
    *at = c;
    commit(at + 1);
    return *this;
}

CliOutput& CliOutput::operator<<(long long n)
{
    commit(PutDecimal(room(24), n));
    return *this;
}

CliOutput& CliOutput::operator<<(unsigned long long n)
{
    write(QByteArray::number(n));
    return *this;
}

CliOutput& CliOutput::operator<<(double n)
{
    return *this << QString::number(n);
}

bool CliOutput::flush()
{
    flushText();
    drain();
    return m_errno == 0;
}

bool CliOutput::readerGone() const
{
    return m_errno == EPIPE;
}

QString CliOutput::failure() const
{
    if (m_errno == 0)
        return {};
    const QString what = QStringLiteral("cannot write to ") + QLatin1StringView(m_name);
    if (m_errno == EBADF)
        return what + QStringLiteral(": it is closed");
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(m_errno));
}

CliOutput::operator QTextStream&()
{
    if (!m_text) {
        m_device = std::make_unique<CliOutputDevice>(*this);
        m_text = std::make_unique<QTextStream>(m_device.get());
    }
    return *m_text;
}

char* PutDecimal(char* at, long long n)
{
    if (n >= 0 && n < 10) {
        *at++ = static_cast<char>('0' + n);
        return at;
    }
    char digits[24];
    int count = 0;
    unsigned long long u = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    do {
        digits[count++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0)
        *at++ = '-';
    while (count > 0)
        *at++ = digits[--count];
    return at;
}

void PrepareStandardDescriptors()
{
#ifndef Q_OS_WIN
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Read-only: a write to it fails with EBADF, as to the closed descriptor it stands in for.
        const int standIn = ::open("/dev/null", O_RDONLY);
        if (standIn >= 0 && standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
