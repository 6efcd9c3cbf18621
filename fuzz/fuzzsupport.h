#pragma once

#include "platform/clock.h"
#include "platform/hostpaths.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "state/program.h"
#include "state/searchwindowopener.h"
#include "trickledevice.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>
#include <QTemporaryDir>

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
    SearchResult open(const SearchRequest&) override
    {
        ++opened;
        return {};
    }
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

// A drives folder (drives A, C and D, a share \\SERVER\SHARE, the current folder C:\WORK) with a folder
// beside it that no file step may reach; made once per fuzzing process, as the process's drives folder.
class FuzzArea {
public:
    static FuzzArea& get()
    {
        static FuzzArea area;
        return area;
    }

    QString drives() const { return m_top.path() + QStringLiteral("/drives"); }
    QString outside() const { return m_top.path() + QStringLiteral("/outside"); }
    QString top() const { return m_top.path(); }

    // Writes a file by its host path, making its folder.
    static void write(const QString& hostPath, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(hostPath).absolutePath());
        QFile f(hostPath);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            FuzzFailure("the fuzz area cannot be written");
        f.write(bytes);
    }

    // Nothing beside the drives folder was made, changed or removed.
    void checkOutsideUntouched() const
    {
        const QStringList atTop = QDir(top()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        FUZZ_CHECK(atTop == (QStringList{QStringLiteral("drives"), QStringLiteral("outside")}));
        const QStringList there = QDir(outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        FUZZ_CHECK(there == QStringList{QStringLiteral("victim")});
        QFile victim(outside() + QStringLiteral("/victim"));
        FUZZ_CHECK(victim.open(QIODevice::ReadOnly) && victim.readAll() == QByteArray("keep me"));
    }

    // True when a host path lies under the root of a drive or of a share of the drives folder, with no
    // component that climbs or is empty.
    bool isWithinADrive(const QString& hostPath) const
    {
        const QString base = drives() + u'/';
        if (!hostPath.startsWith(base))
            return false;
        const QStringList parts = hostPath.mid(base.size()).split(u'/');
        for (const QString& part : parts) {
            if (part.isEmpty() || part == u"." || part == u"..")
                return false;
        }
        if (parts[0] == u"unc")
            return parts.size() >= 3;
        return parts[0].size() == 1 && parts[0][0] >= u'a' && parts[0][0] <= u'z';
    }

private:
    FuzzArea()
    {
        if (!m_top.isValid())
            FuzzFailure("no temporary folder");
        for (const char* folder : {"drives/a", "drives/c/WORK", "drives/c/KORDEX/SYSTEM/misc",
                 "drives/c/KORDEX/DATA/BENDING", "drives/d/KORDEX/DATA", "drives/unc/SERVER/SHARE/KORDEX", "outside"})
            QDir(m_top.path()).mkpath(QString::fromLatin1(folder));
        write(outside() + QStringLiteral("/victim"), "keep me");
        HostPaths::setDrivesFolder(drives());
        QDir::setCurrent(drives() + QStringLiteral("/c/WORK"));
    }

    QTemporaryDir m_top;
};
