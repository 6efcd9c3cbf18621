#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>

class QIODevice;
class QTextStream;

// A stream of bytes to a file descriptor (standard output or error), buffered, that notices when its
// bytes cannot be written: a full disk, a closed descriptor, a reader that has gone. Once a write has
// failed the rest is dropped; `failed()` then says so and `failure()` says why.
class CliOutput {
public:
    enum class OnFailure {
        Throw, // a failed write ends the command: CliFailure with kExitUnwritable
        Drop, // standard error: nothing more can be done about it
    };
    // `name` names the stream in messages ("standard output").
    CliOutput(int fd, const char* name, OnFailure onFailure);
    ~CliOutput();
    CliOutput(const CliOutput&) = delete;
    CliOutput& operator=(const CliOutput&) = delete;

    CliOutput& operator<<(QStringView text);
    CliOutput& operator<<(const QString& text) { return *this << QStringView(text); }
    CliOutput& operator<<(QLatin1StringView text);
    CliOutput& operator<<(const char* text);
    CliOutput& operator<<(char c);
    CliOutput& operator<<(int n) { return *this << static_cast<long long>(n); }
    CliOutput& operator<<(long n) { return *this << static_cast<long long>(n); }
    CliOutput& operator<<(long long n);
    CliOutput& operator<<(unsigned n) { return *this << static_cast<unsigned long long>(n); }
    CliOutput& operator<<(unsigned long n) { return *this << static_cast<unsigned long long>(n); }
    CliOutput& operator<<(unsigned long long n);
    CliOutput& operator<<(double n);

    void write(const char* data, qsizetype size);
    void write(QByteArrayView bytes) { write(bytes.data(), bytes.size()); }

    // Room for at least `size` bytes (at most kBufferSize) at the end of what is buffered: fill it from
    // the pointer returned, then hand back the end of what was filled to `commit`.
    char* room(qsizetype size);
    void commit(char* end) { m_used = end - m_buffer.get(); }

    // Writes out what is buffered. False when any write of the stream has failed.
    bool flush();
    bool failed() const { return m_errno != 0; }
    // The reader of a pipe went away: no message, as for any tool in a pipeline.
    bool readerGone() const;
    // "cannot write to standard output: ..."
    QString failure() const;

    // For a routine that writes through a QTextStream; what it writes keeps its place among the bytes
    // written here.
    operator QTextStream&();

    static constexpr qsizetype kBufferSize = 256 * 1024;

private:
    friend class CliOutputDevice;
    void drain();
    void failIfThrowing();
    void flushText();

    int m_fd;
    const char* m_name;
    OnFailure m_onFailure;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_used = 0;
    int m_errno = 0;
    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<QTextStream> m_text;
};

// Writes n in decimal at `at`, which has room for 20 bytes; returns the end.
char* PutDecimal(char* at, long long n);

// Keeps the process's standard descriptors safe to use: one that is closed is given a stand-in that
// takes no writes, so that no file opened later takes its number and a write to it fails as it should.
// Also makes a reader that goes away, or a file size limit, a failed write rather than a signal.
void PrepareStandardDescriptors();
