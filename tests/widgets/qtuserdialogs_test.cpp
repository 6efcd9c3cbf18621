#include "widgets/qtuserdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Types into the input box once it is up, then presses Enter.
void typeWhenShown(const QString& keys)
{
    QTimer::singleShot(50, [keys] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* line = dialog->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        QTest::keyClicks(line, keys);
        QTest::keyClick(line, Qt::Key_Return);
    });
}

TEST(QtUserDialogs, TypedTextGoesOnWhereADefaultIsTypedOver)
{
    QtUserDialogs dialogs;
    typeWhenShown(QStringLiteral("51"));
    EXPECT_EQ(dialogs.inputTyped(QStringLiteral("Code"), QStringLiteral("Go to"), QStringLiteral("H")),
        QStringLiteral("H51"));

    typeWhenShown(QStringLiteral("B:\\X.DAT"));
    EXPECT_EQ(dialogs.input(QStringLiteral("File"), QStringLiteral("Import"), QStringLiteral("A:\\BENDARIO.DAT")),
        QStringLiteral("B:\\X.DAT"));
}

// Texts from files (codes, host names, paths) that look like markup are shown as written, in the message box
// and in the input box's prompt.
TEST(QtUserDialogs, TextsThatLookLikeMarkupAreShownAsWritten)
{
    const QString text = QStringLiteral("Bend Type <B> was deleted on <img src=x>host</img>.");
    QtUserDialogs dialogs;
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    const auto readAndClose = [&] {
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            for (auto* label : box->findChildren<QLabel*>()) {
                if (label->text().contains(QStringLiteral("Bend Type"))) {
                    shown = label->text();
                    format = label->textFormat();
                }
            }
            QTest::keyClick(box, Qt::Key_Escape);
        });
    };
    readAndClose();
    dialogs.message(text, QStringLiteral("Title"), DialogButtons::Ok, DialogIcon::Exclamation, DialogAnswer::Ok);
    EXPECT_EQ(shown, text);
    EXPECT_EQ(format, Qt::PlainText);

    shown.clear();
    format = Qt::AutoText;
    readAndClose();
    dialogs.input(text, QStringLiteral("Title"), QString());
    EXPECT_EQ(shown, text);
    EXPECT_EQ(format, Qt::PlainText);
}

} // namespace
