#include "widgets/qtuserdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

namespace {

QMessageBox::StandardButton toStandard(DialogAnswer answer)
{
    switch (answer) {
    case DialogAnswer::Ok:
        return QMessageBox::Ok;
    case DialogAnswer::Cancel:
        return QMessageBox::Cancel;
    case DialogAnswer::Yes:
        return QMessageBox::Yes;
    case DialogAnswer::No:
        return QMessageBox::No;
    case DialogAnswer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons toStandard(DialogButtons buttons)
{
    switch (buttons) {
    case DialogButtons::Ok:
        return QMessageBox::Ok;
    case DialogButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case DialogButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case DialogButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case DialogButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon toStandard(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::None:
        return QMessageBox::NoIcon;
    case DialogIcon::Critical:
        return QMessageBox::Critical;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::Exclamation:
        return QMessageBox::Warning;
    case DialogIcon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QWidget* QtUserDialogs::boxParent() const
{
    return m_parent && m_parent->isVisible() ? m_parent : nullptr;
}

DialogAnswer QtUserDialogs::message(
    const QString& text, const QString& title, DialogButtons buttons, DialogIcon icon, DialogAnswer defaultAnswer)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(toStandard(icon), title, shown, toStandard(buttons), boxParent());
    box.setDefaultButton(toStandard(defaultAnswer));
    // Messages carry codes, paths and host names read from files: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return DialogAnswer::Ok;
    case QMessageBox::Yes:
        return DialogAnswer::Yes;
    case QMessageBox::No:
        return DialogAnswer::No;
    case QMessageBox::Retry:
        return DialogAnswer::Retry;
    default:
        // The close box answers as the box's escape button would.
        return buttons == DialogButtons::YesNo ? DialogAnswer::No
            : buttons == DialogButtons::Ok     ? DialogAnswer::Ok
                                               : DialogAnswer::Cancel;
    }
}

QString QtUserDialogs::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    return runInput(prompt, title, defaultText, true);
}

QString QtUserDialogs::inputTyped(const QString& prompt, const QString& title, const QString& typed)
{
    return runInput(prompt, title, typed, false);
}

QString QtUserDialogs::runInput(const QString& prompt, const QString& title, const QString& text, bool selected)
{
    QString shown = prompt;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QInputDialog dialog(boxParent());
    dialog.setWindowTitle(title);
    dialog.setLabelText(shown);
    dialog.setTextValue(text);
    dialog.setInputMode(QInputDialog::TextInput);
    if (auto* label = dialog.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (!selected) {
        // The dialog selects its text as it shows; undo that once it is up.
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (auto* line = dialog.findChild<QLineEdit*>()) {
                line->deselect();
                line->end(false);
            }
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

void QtUserDialogs::beep()
{
    QApplication::beep();
}
