#include "widgets/qtuserdialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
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

} // namespace
