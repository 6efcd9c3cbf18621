#pragma once

#include "platform/clock.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "setup/program.h"
#include "setup/searchwindowopener.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Stops the run with a message that libFuzzer keeps beside the crashing input.
[[noreturn]] inline void FuzzFailure(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FuzzFailure(#condition);                                                                                   \
    } while (false)

// The input as a wrapper over the fuzzer's bytes, without a copy. The bytes outlive every use in a run.
inline QByteArray FuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A pipe-like device: sequential, no size known ahead, and at most `step` bytes a read, so that line ends
// and records fall across reads as they do on a FIFO or a slow share.
class TrickleDevice : public QIODevice {
public:
    TrickleDevice(QByteArray bytes, qint64 step)
        : m_bytes(std::move(bytes))
        , m_step(std::max<qint64>(step, 1))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min({maxSize, m_step, static_cast<qint64>(m_bytes.size()) - m_pos});
        if (n <= 0)
            return 0;
        std::copy_n(m_bytes.constData() + m_pos, n, data);
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_step;
    qint64 m_pos = 0;
};

// Message boxes that never give the answer that goes on (No, Cancel, OK) and input boxes that are
// cancelled, so that no loop of questions can keep a run going; a loop that asks anyway is a fault.
class RefusingDialogs : public UserDialogs {
public:
    using UserDialogs::message;
    DialogAnswer message(const QString&, const QString&, DialogButtons buttons, DialogIcon, DialogAnswer) override
    {
        count();
        switch (buttons) {
        case DialogButtons::Ok:
            return DialogAnswer::Ok;
        case DialogButtons::YesNo:
        case DialogButtons::YesNoCancel:
            return DialogAnswer::No;
        case DialogButtons::OkCancel:
        case DialogButtons::RetryCancel:
            return DialogAnswer::Cancel;
        }
        return DialogAnswer::Cancel;
    }
    QString input(const QString&, const QString&, const QString&) override
    {
        count();
        return QString();
    }
    void beep() override { }

    int shown = 0;

private:
    void count()
    {
        if (++shown > 100)
            FuzzFailure("more than 100 boxes shown in one run");
    }
};

class FixedFuzzClock : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)); }
};

// A search window that the user closes at once without a pick.
class ClosedSearchWindow : public SearchWindowOpener {
public:
    void open(Program&) override { ++opened; }
    int opened = 0;
};

// A Program on the fakes above, with file retries short enough that a failing step shows at once.
struct FuzzProgram {
    FixedFuzzClock clock;
    RefusingDialogs dialogs;
    SilentSoundPlayer sound;
    NoMousePointer pointer;
    Program program{clock, dialogs, sound, pointer};

    FuzzProgram() { program.settings.FileRetryMillis = 1; }
};
