#pragma once

#include "fakes.h"
#include "library/bendtypelibrary.h"
#include "scriptedmodalrunner.h"
#include "state/searchwindowopener.h"
#include "tempdrives.h"
#include "widgets/singleinstance.h"
#include "widgets/spreadgrid.h"
#include "windows/frmbendario.h"

#include <QApplication>
#include <QBuffer>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

inline const QString kLibraryPath = QStringLiteral("C:\\KORDEX\\DATA\\BENDING\\BENDARIO.DAT");
inline const QString kParmsPath = QStringLiteral("C:\\KORDEX\\SYSTEM\\PARMS.TXT");

class NoSearchWindow : public SearchWindowOpener {
public:
    SearchResult open(const SearchRequest&) override
    {
        ++opened;
        return {};
    }
    int opened = 0;
};

// A setup sheet with the given values (from column 41), drives C: for system and data.
inline QByteArray SetupSheet(QMap<int, QString> values = {})
{
    if (!values.contains(1))
        values[1] = QStringLiteral("C:");
    if (!values.contains(2))
        values[2] = QStringLiteral("C:");
    QByteArray out;
    for (int k = 1; k <= 800; ++k) {
        QString line = QStringLiteral("Setup line %1").arg(k).leftJustified(40, u' ');
        line += values.value(k);
        out += line.leftJustified(100, u' ').toLatin1() + "\r\n";
    }
    return out;
}

inline QByteArray LibraryBytes(const QStringList& codes)
{
    BendTypeLibrary library(static_cast<int>(codes.size()));
    for (int i = 0; i < codes.size(); ++i)
        library[i + 1].setTypeName(codes[i]);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteBendTypeLibrary(buffer, library);
    return buffer.data();
}

// The main window started on a temporary drive C holding a setup sheet and, when given, a library.
class MainWindowTest : public ::testing::Test {
protected:
    void start(const QStringList& codes, QMap<int, QString> setup = {})
    {
        drives.writeFile(kParmsPath, SetupSheet(setup));
        if (!codes.isEmpty())
            drives.writeFile(kLibraryPath, LibraryBytes(codes));
        startWithFiles();
    }

    void startWithFiles()
    {
        window = std::make_unique<frmBendario>(t.program, modal, search);
        instance = std::make_unique<SingleInstance>(QStringLiteral("bendario"), lockDir.path());
        ASSERT_TRUE(window->Form_Load(*instance));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        list()->setFocus();
        t.dialogs.shown.clear();
    }

    void TearDown() override
    {
        if (window) {
            window->hide();
            window.reset();
        }
    }

    BendTypeList* list() { return window->findChild<BendTypeList*>(QStringLiteral("List1")); }
    SpreadGrid* grid() { return window->findChild<SpreadGrid*>(QStringLiteral("vaSpread1")); }

    QStringList listed()
    {
        QStringList entries;
        for (int i = 0; i < list()->count(); ++i)
            entries << list()->shownText(i);
        return entries;
    }

    // Clicks the list entry whose code, trimmed, is `code`.
    void pick(const QString& code)
    {
        for (int i = 0; i < list()->count(); ++i) {
            if (list()->shownText(i).trimmed() == code) {
                list()->scrollToRow(i);
                const QPoint at = list()->rowRect(i).center();
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
        ADD_FAILURE() << "no list entry " << code.toStdString();
    }

    // Types into column 2 of the row and finishes the edit with Enter.
    void typeInto(int row, const QString& keys)
    {
        grid()->setFocus();
        grid()->setActiveCell(2, row);
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QByteArray libraryFile() const { return drives.readFile(kLibraryPath); }

    TempDrives drives;
    TestProgram t;
    // The main window's modal windows: a test scripts them, and one it does not is closed at once.
    ScriptedModalRunner modal;
    NoSearchWindow search;
    QTemporaryDir lockDir;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<frmBendario> window;
};
