#pragma once

#include "platform/clock.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "state/program.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime when = QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)))
        : m_now(when)
    {
    }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& when) { m_now = when; }

private:
    QDateTime m_now;
};

// Answers message and input boxes from queues and keeps a transcript of every box shown.
// With nothing queued, a message box answers its default button and an input box its default text.
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        enum Kind { Message, Input } kind;
        QString text;
        QString title;
        DialogButtons buttons = DialogButtons::Ok;
        DialogIcon icon = DialogIcon::None;
        DialogAnswer defaultAnswer = DialogAnswer::Ok;
        QString defaultText;
    };

    void answer(DialogAnswer a) { m_answers.push_back(a); }
    void type(const QString& text) { m_inputs.push_back(text); }
    void cancelInput() { m_inputs.push_back(QString()); }

    using UserDialogs::message;
    DialogAnswer message(const QString& text, const QString& title, DialogButtons buttons, DialogIcon icon,
        DialogAnswer defaultAnswer) override
    {
        shown.push_back({Shown::Message, text, title, buttons, icon, defaultAnswer, {}});
        if (runaway())
            return buttons == DialogButtons::Ok ? DialogAnswer::Ok : DialogAnswer::Cancel;
        if (m_answers.empty())
            return defaultAnswer;
        const DialogAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override
    {
        shown.push_back(
            {Shown::Input, prompt, title, DialogButtons::OkCancel, DialogIcon::None, DialogAnswer::Ok, defaultText});
        if (runaway())
            return QString();
        if (m_inputs.empty())
            return defaultText;
        const QString t = m_inputs.front();
        m_inputs.pop_front();
        return t;
    }
    void beep() override { ++beeps; }

    QStringList texts() const
    {
        QStringList list;
        for (const Shown& s : shown)
            list << s.text;
        return list;
    }
    bool allAnswered() const { return m_answers.empty() && m_inputs.empty(); }

    std::vector<Shown> shown;
    int beeps = 0;

private:
    // A loop that keeps asking would hang the test run; fail it instead.
    bool runaway()
    {
        if (shown.size() <= kMaxBoxes)
            return false;
        if (shown.size() == kMaxBoxes + 1)
            ADD_FAILURE() << "more than " << kMaxBoxes << " boxes shown; the last: " << shown.back().text.toStdString();
        return true;
    }
    static constexpr std::size_t kMaxBoxes = 500;

    std::deque<DialogAnswer> m_answers;
    std::deque<QString> m_inputs;
};

class RecordingSoundPlayer : public SoundPlayer {
public:
    void play(const QString& hostPath) override { played << hostPath; }
    QStringList played;
};

class RecordingMousePointer : public MousePointer {
public:
    void setBusy(bool b) override
    {
        busy = b;
        changes << b;
    }
    bool busy = false;
    QList<bool> changes;
};

// A Program wired to the fakes, with short retries so that a failure shows at once.
struct TestProgram {
    FixedClock clock;
    ScriptedDialogs dialogs;
    RecordingSoundPlayer sound;
    RecordingMousePointer pointer;
    Program program{clock, dialogs, sound, pointer};

    TestProgram() { program.settings.FileRetryMillis = 50; }
    ProgramSettings& settings() { return program.settings; }
};
