// The print control comes from a module of its own; one that is missing or broken must say which and why.
#include "widgets/printstack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PrintStack, TheModuleMakesAQtPrintControl)
{
    QString error;
    const auto control = LoadPrintControl(nullptr, {}, &error);
    ASSERT_NE(control, nullptr) << error.toStdString();
    EXPECT_TRUE(control->devices().contains(QStringLiteral("PDF file")));
}

TEST(PrintStack, AModuleThatCannotBeLoadedIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken/bendario_printing"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("broken"))));
    QFile file(broken + QStringLiteral(".so"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not a library") > 0);
    file.close();
    const struct {
        const char* what;
        QStringList candidates;
        const char* says;
    } cases[] = {
        {"missing", {dir.filePath(QStringLiteral("bendario_printing"))}, "(not found)"},
        {"broken", {dir.filePath(QStringLiteral("bendario_printing")), broken}, "bendario_printing.so"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(LoadPrintControl(nullptr, {}, &error, c.candidates), nullptr) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("The module bendario_printing could not be loaded (")))
            << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << c.what << ": " << error.toStdString();
    }
}

} // namespace
