#pragma once

#include "platform/userdialogs.h"

class QWidget;

// Message and input boxes over QMessageBox and QInputDialog, never native ones.
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QWidget* parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget* parent) { m_parent = parent; }

    using UserDialogs::message;
    DialogAnswer message(const QString& text, const QString& title, DialogButtons buttons, DialogIcon icon,
        DialogAnswer defaultAnswer) override;
    QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString inputTyped(const QString& prompt, const QString& title, const QString& typed) override;
    void beep() override;

private:
    // A box is centred over the main window once that is up; before that, on the screen.
    QWidget* boxParent() const;
    QString runInput(const QString& prompt, const QString& title, const QString& text, bool selected);
    QWidget* m_parent;
};
