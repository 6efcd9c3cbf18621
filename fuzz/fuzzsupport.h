#pragma once

#include "platform/clock.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "state/program.h"
#include "state/searchwindowopener.h"
#include "trickledevice.h"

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
