#pragma once

#include <QString>

// Message and input boxes as the core sees them. The program answers through QMessageBox and QInputDialog;
// tests answer from a queue.
enum class DialogButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class DialogIcon { None, Critical, Question, Exclamation, Information };
enum class DialogAnswer { Ok, Cancel, Yes, No, Retry };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // Line ends in text are CR LF, shown as line breaks.
    virtual DialogAnswer message(
        const QString& text, const QString& title, DialogButtons buttons, DialogIcon icon, DialogAnswer defaultAnswer)
        = 0;
    // Empty text on Cancel.
    virtual QString input(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    virtual void beep() = 0;
    // An input box whose text the user has begun to type elsewhere: it goes on after that text, which is not
    // selected to be typed over as a default is.
    virtual QString inputTyped(const QString& prompt, const QString& title, const QString& typed)
    {
        return input(prompt, title, typed);
    }

    DialogAnswer message(const QString& text, const QString& title)
    {
        return message(text, title, DialogButtons::Ok, DialogIcon::None, DialogAnswer::Ok);
    }
};
