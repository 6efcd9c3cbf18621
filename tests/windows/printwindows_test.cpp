/*
 * Drives the printer dialog box and the preview window with Qt mouse, key and wheel events, and
 * checks what they show, which settings they leave and which print requests reach a recording
 * control. The dialog tests and most preview tests open their window directly. The job tests go
 * through PrintProgramReport, which shows its windows by way of PrintWindows and a scripted modal
 * runner. Steps queued on that runner stand in for the user, so they must be pushed before the job
 * starts and in the order the windows appear. The fixtures share one set of temporary drives and
 * one test program, whose settings choose the path a job takes.
 */
#include "print/textreport.h"
#include "widgets/screen.h"
#include "windows/frmprinterdialogbox.h"
#include "windows/fvsp.h"
#include "windows/printwindows.h"

#include "fakes.h"
#include "recordingjobwindows.h"
#include "recordingviewcontrol.h"
#include "scriptedmodalrunner.h"
#include "tempdrives.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Searches by object name and type at any depth below parent. A miss records a failure that names
// the child but does not stop the test, and null comes back.
template <class W> W* child(QWidget& parent, const char* name)
{
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Focus and key events depend on the window being active, so both waits have to succeed before a
// test sends input. A failed ASSERT leaves this helper but not the calling test; ASSERT also
// requires the function to return void.
void showActive(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// The simulated press moves the focus as a user's click does, so whatever a window does when a box
// loses the focus happens before the button's own action.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

class PrintWindowsTest : public ::testing::Test {
protected:
    // The sound file is written in the base constructor, so it is there before a derived fixture
    // builds its members or a test body runs.
    PrintWindowsTest() { drives.writeFile(QStringLiteral("C:\\windows\\media\\music~16.wav"), "RIFF"); }
    // Counts the sounds played since the test began. Nothing resets it, so the numbers expected
    // later in a test include the earlier alerts.
    int alerts() const { return static_cast<int>(tp.sound.played.size()); }

    // Declared before tp, so the drives are set up before the program object is built and are
    // removed after it is gone.
    TempDrives drives;
    TestProgram tp;
};

// ---- Printer dialog box

class PrinterDialogTest : public PrintWindowsTest {
protected:
    // Defaults that a test may change before it calls open(); a change after that no longer
    // reaches the dialog by this path.
    PrinterDialogTest()
    {
        settings.DeviceName = QStringLiteral("Office Laser");
        settings.CaptionText = QStringLiteral("Portrait Printout");
        settings.Copies = 1;
        settings.FontText = QStringLiteral("Courier New   10 Point");
    }
    // The settings and the device list go in before the window is shown, so the first thing a test
    // sees is the filled dialog.
    void open()
    {
        dialog.setSettings(settings);
        dialog.setDevices(
            {QStringLiteral("Office Laser"), QStringLiteral("Label Printer"), QStringLiteral("PDF file")});
        showActive(dialog);
    }
    QLineEdit* copies() { return child<QLineEdit>(dialog, "txtCopies"); }
    // Leaves the focus in the box, so the copies rule that runs on leaving it has not been applied
    // yet when this returns. The caller decides whether a click or a key ends the typing.
    void typeCopies(const QString& text)
    {
        click(copies());
        copies()->selectAll();
        QTest::keyClick(copies(), Qt::Key_Backspace);
        QTest::keyClicks(copies(), text);
    }

    PrinterDialogSettings settings;
    // Takes its arguments from tp, which belongs to the base class and is therefore complete
    // before this member is built.
    frmPrinterdialogbox dialog{tp.settings(), tp.sound};
};

TEST_F(PrinterDialogTest, ShowsTheJobsSettings)
{
    open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Printer Dialog Box - Portrait Printout"));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPrinter")->text(), QStringLiteral("Office Laser"));
    EXPECT_FALSE(child<QLineEdit>(dialog, "txtPrinter")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtFontnameandsize")->text(), QStringLiteral("Courier New   10 Point"));
    EXPECT_FALSE(child<QLineEdit>(dialog, "txtFontnameandsize")->isEnabled());
    EXPECT_EQ(copies()->text(), QStringLiteral("1"));
    QListWidget* list = child<QListWidget>(dialog, "lstPrinters");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("PDF file"));
    // The job's device is one of the entries, yet no entry is selected: the current printer
    // appears in txtPrinter, and the list serves just to pick another.
    EXPECT_TRUE(list->selectedItems().isEmpty());
    // The two orientation buttons must exist but stay hidden; child() would report them if they
    // were missing.
    EXPECT_FALSE(child<QRadioButton>(dialog, "optPortrait")->isVisible());
    EXPECT_FALSE(child<QRadioButton>(dialog, "optLandscape")->isVisible());
    EXPECT_EQ(child<QPushButton>(dialog, "cmdOkay")->accessibleName(), QStringLiteral("Okay"));
    EXPECT_EQ(child<QLabel>(dialog, "Label2")->text(), QStringLiteral("Selected Printer"));
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Printers"));
}

// A caption made of blanks counts as none, so the title loses the " - " separator along with the
// caption.
TEST_F(PrinterDialogTest, BlankCaptionTextAndSeveralCopies)
{
    settings.CaptionText = QStringLiteral("  ");
    settings.Copies = 3;
    open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Printer Dialog Box"));
    EXPECT_EQ(copies()->text(), QStringLiteral("3"));
}

// Uses no fixture, because each case needs its own dialog and its own sound record: the alert
// count must start from zero, and a closed dialog cannot take the next input.
TEST(PrinterDialogCopies, LeavingTheBoxAppliesTheCopiesRule)
{
    struct Case {
        const char* typed;
        const char* shown;
        int copies;
        bool alert;
    };
    // Whole numbers from 1 to 9 are taken; 0, 10, letters and an empty box are replaced by 1 with
    // one alert. Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. In "4x" the
    // leading number counts. An accepted text stays as typed, so the box can show 2.5 while Copies
    // is 2.
    const Case cases[] = {
        {"0", "1", 1, true},
        {"10", "1", 1, true},
        {"a", "1", 1, true},
        {"", "1", 1, true},
        {"2.5", "2.5", 2, false},
        {"3.5", "3.5", 4, false},
        {"9", "9", 9, false},
        {"4x", "4x", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempDrives drives;
        drives.writeFile(QStringLiteral("C:\\windows\\media\\music~16.wav"), "RIFF");
        TestProgram tp;
        frmPrinterdialogbox dialog(tp.settings(), tp.sound);
        PrinterDialogSettings s;
        s.Copies = 1;
        dialog.setSettings(s);
        dialog.setDevices({QStringLiteral("PDF file")});
        showActive(dialog);
        QLineEdit* box = child<QLineEdit>(dialog, "txtCopies");
        click(box);
        box->selectAll();
        // Needed for the empty case, where no typed character comes along to replace the
        // selection.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // Clicking Okay takes the focus from the box first.
        click(child<QPushButton>(dialog, "cmdOkay"));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(dialog.settings().Copies, c.copies);
        EXPECT_EQ(tp.sound.played.size(), c.alert ? 1u : 0u);
        EXPECT_FALSE(dialog.settings().Cancelled);
    }
}

// Cancel leaves no chosen device even though the settings name a printer that is in the list.
TEST_F(PrinterDialogTest, CancelAfterTypingCopies)
{
    open();
    typeCopies(QStringLiteral("3"));
    click(child<QPushButton>(dialog, "cmdCancel"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.settings().Cancelled);
    EXPECT_EQ(dialog.chosenDevice(), QString());
}

TEST_F(PrinterDialogTest, PickedDeviceIsChosenUnderItsListedName)
{
    open();
    QListWidget* list = child<QListWidget>(dialog, "lstPrinters");
    // visualItemRect() gives viewport coordinates, and a list gets its mouse events through the
    // viewport, so the click goes there and not to the list widget itself.
    const QRect entry = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(child<QLineEdit>(dialog, "txtPrinter")->text(), QStringLiteral("Label Printer"));
    QPushButton* okay = child<QPushButton>(dialog, "cmdOkay");
    click(okay);
    // Okay disables both buttons as it closes the dialog, so neither can be pressed a second time.
    EXPECT_FALSE(okay->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "cmdCancel")->isEnabled());
    EXPECT_EQ(dialog.settings().DeviceName, QStringLiteral("Label Printer"));
    EXPECT_EQ(dialog.chosenDevice(), QStringLiteral("Label Printer"));
}

// The name in the settings differs in case and has blanks at both ends, yet it finds its entry.
// The result is the list's spelling, "Label Printer", and not the one from the settings. Closing
// the window keeps Cancelled false, unlike Escape.
TEST_F(PrinterDialogTest, CloseBoxActsAsOkayAndNamesMatchWithoutCaseOrBlanks)
{
    settings.DeviceName = QStringLiteral("  label PRINTER ");
    open();
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.settings().Cancelled);
    EXPECT_EQ(dialog.chosenDevice(), QStringLiteral("Label Printer"));
}

// The unknown name stays in the settings while chosenDevice() is empty. It is empty after Cancel
// too, so an empty name alone does not tell the two cases apart.
TEST_F(PrinterDialogTest, UnknownDeviceNameChoosesNothing)
{
    settings.DeviceName = QStringLiteral("Gone Printer");
    open();
    click(child<QPushButton>(dialog, "cmdOkay"));
    EXPECT_EQ(dialog.settings().DeviceName, QStringLiteral("Gone Printer"));
    EXPECT_EQ(dialog.chosenDevice(), QString());
}

TEST_F(PrinterDialogTest, KeysEnterPressesOkayAndEscapeCancels)
{
    // Enter in the copies box takes the number just typed, and the box closes as by Okay.
    open();
    typeCopies(QStringLiteral("3"));
    // Enter is sent while the box still has the focus, so the typed 3 must be taken without a
    // click on another widget first.
    QTest::keyClick(copies(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.settings().Cancelled);
    EXPECT_EQ(dialog.settings().Copies, 3);
    EXPECT_EQ(dialog.chosenDevice(), QStringLiteral("Office Laser"));
}

// A focused button takes Enter for itself; the key must not fall through to Okay.
TEST_F(PrinterDialogTest, EnterOnTheFocusedCancelCancels)
{
    open();
    QPushButton* cancel = child<QPushButton>(dialog, "cmdCancel");
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.settings().Cancelled);
}

TEST_F(PrinterDialogTest, EscapeAndTheAccessKeyOfCancelCancel)
{
    // Closing ends a dialog's use, so both ways of cancelling get a box of their own; the
    // fixture's dialog stays unopened.
    for (const bool escape : {true, false}) {
        frmPrinterdialogbox box(tp.settings(), tp.sound);
        box.setSettings(settings);
        box.setDevices({QStringLiteral("Office Laser")});
        showActive(box);
        QPushButton* cancel = child<QPushButton>(box, "cmdCancel");
        // text() returns a copy, so removing the access key's marker for the comparison leaves the
        // button as it is.
        EXPECT_EQ(cancel->text().remove(u'&'), QStringLiteral("Cancel"));
        // Puts the focus on a widget other than Cancel, which shows that both keys work from
        // elsewhere in the dialog.
        child<QListWidget>(box, "lstPrinters")->setFocus();
        if (escape) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
            // Qt clicks a button through its access key with a short animation, so the box may
            // still be visible when keyClick() returns. Escape needs no such wait.
            QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 2000);
        }
        EXPECT_FALSE(box.isVisible()) << escape;
        EXPECT_TRUE(box.settings().Cancelled) << escape;
    }
}

// ---- Preview window

class PreviewTest : public PrintWindowsTest {
protected:
    // Both switches are off so that the window and its view stay visible across several prints.
    // The tests that need them on set them before open().
    PreviewTest()
    {
        tp.settings().UnloadPreviewAfterPrint = false;
        tp.settings().HidePreviewWhilePrinting = false;
        control.buildPages(5);
        // Deliberately not 1, so the activation test can tell that the window sets the control's
        // copies back to 1.
        control.setCopies(4);
    }
    // May be called again within a test. The new window is built before the assignment destroys
    // the old one, and references to the old one end there.
    FVSP& open()
    {
        window = std::make_unique<FVSP>(tp.program, control, control.createView(nullptr));
        window->setCopies(copies);
        showActive(*window);
        return *window;
    }
    QString label() { return child<QLabel>(*window, "Label2")->text(); }
    // The caption as shown: the access key's marker is no character of it.
    QString showAllCaption() { return child<QPushButton>(*window, "cmdShowallonoroff")->text().remove(u'&'); }
    void press(const char* button) { click(child<QPushButton>(*window, button)); }
    // Reduces the recorded requests to their page ranges, in the order they were made, and drops
    // the device and the copies.
    std::vector<std::pair<int, int>> ranges() const
    {
        std::vector<std::pair<int, int>> list;
        for (const auto& p : control.prints)
            list.emplace_back(p.from, p.to);
        return list;
    }

    // What the printer dialog box left.
    qint16 copies = 1;
    // Declared before window, so at the end of a test the window goes first, while the control it
    // works on still exists.
    RecordingViewControl control;
    std::unique_ptr<FVSP> window;
};

TEST_F(PreviewTest, ActivationFillsTheWindow)
{
    copies = 3;
    // Set beforehand so that the check below proves that opening the window ends the busy pointer.
    tp.pointer.setBusy(true);
    FVSP& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("KORDEX Print Preview"));
    EXPECT_EQ(label(), QStringLiteral("Page 1 of 5"));
    EXPECT_EQ(showAllCaption(), QStringLiteral("Show All is OFF"));
    EXPECT_EQ(child<QLineEdit>(w, "txtCopies")->text(), QStringLiteral("3"));
    // With one character allowed, the largest number of copies that can be typed is 9.
    EXPECT_EQ(child<QLineEdit>(w, "txtCopies")->maxLength(), 1);
    // The control itself always prints single copies from here; the number in the box becomes
    // repeated requests, as CopiesArePrintedOneRequestEach shows.
    EXPECT_EQ(control.copies(), 1);
    EXPECT_FALSE(tp.pointer.busy);
    EXPECT_EQ(control.keptValue(113), 15);
    EXPECT_EQ(w.controlView()->objectName(), QStringLiteral("VSPrinter"));
    EXPECT_GT(w.controlView()->width(), 0);
    EXPECT_LT(w.controlView()->geometry().right(), w.width());
    EXPECT_LT(w.controlView()->geometry().bottom(), w.height());
    EXPECT_TRUE(child<QPushButton>(w, "cmdPrint")->isEnabled());
}

// Every label and button shows its whole text in its own place, however long the page count makes it.
TEST_F(PreviewTest, LabelsShowTheirWholeTextAtTheirPlaces)
{
    // The label's place is the same for all page counts, so a long text has to fit by its font and
    // not by a wider label.
    const QRect label2Place = Screen::twipsRect(8040, 240, 1215, 255);
    for (int pages : {5, 1000, 32767}) {
        SCOPED_TRACE(pages);
        control.buildPages(pages);
        // Destroys the previous window before open() creates a new view on the same control.
        window.reset();
        FVSP& w = open();
        // Measures with the widget's own font, so shrinking the font passes until its height falls
        // below 7 pixels. A wrapped label is checked for height alone, since its lines break at
        // the label's width.
        auto whole = [&](const char* name) {
            QWidget* c = child<QWidget>(w, name);
            const QFontMetrics m(c->font());
            QString text;
            if (auto* label = qobject_cast<QLabel*>(c)) {
                text = label->text();
                if (label->wordWrap()) {
                    // Every line of the wrapped text within the label.
                    EXPECT_LE(m.boundingRect(label->contentsRect(), Qt::TextWordWrap, text).height(), c->height())
                        << name;
                    return;
                }
            } else {
                // The names passed in are those of labels and buttons, so whatever is not a label
                // can be cast. An access key's marker counts in the measured width, which makes
                // the check slightly stricter.
                text = static_cast<QPushButton*>(c)->text();
            }
            EXPECT_LE(m.horizontalAdvance(text), c->width()) << name << " " << text.toStdString();
            EXPECT_LE(m.height(), c->height()) << name;
            // Big enough to read.
            EXPECT_GE(m.height(), 7) << name;
        };
        // The integer division gives pages 1, 251 and 8224 for the three counts, all short of the
        // last page, so Page DOWN can move and the label gets numbers of up to four digits.
        control.setCurrentPage(pages * 251 / 1000);
        press("cmdPagedn");
        EXPECT_EQ(label(), QStringLiteral("Page %1 of %2").arg(control.currentPage()).arg(pages));
        for (const char* name :
            {"Label1", "cmdShowallonoroff", "cmdPageup", "cmdPagedn", "Label2", "Label3", "cmdPrint"})
            whole(name);
        // The switch changes the text of both the label and the button, so both are measured
        // again.
        press("cmdShowallonoroff");
        EXPECT_EQ(showAllCaption(), QStringLiteral("Show All is ON"));
        whole("Label2");
        whole("cmdShowallonoroff");
        EXPECT_EQ(child<QLabel>(w, "Label2")->geometry(), label2Place);
    }
}

// Does not use open(), because showActive() waits for a window that stays visible and would fail
// on one that closes itself.
TEST_F(PreviewTest, UnloadsAtOnceWhenThePreviewSwitchIsOff)
{
    control.setPreview(false);
    ScriptedModalRunner runner;
    window = std::make_unique<FVSP>(tp.program, control, control.createView(nullptr));
    runner.push([](QDialog& d) {
        // Lets pending events run first, so a close that was posted rather than done directly
        // still counts.
        QCoreApplication::processEvents();
        EXPECT_FALSE(d.isVisible());
    });
    runner.run(*window);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PreviewTest, PagingStopsAtBothEndsWithTheAlert)
{
    open();
    press("cmdPageup");
    EXPECT_EQ(alerts(), 1);
    EXPECT_EQ(label(), QStringLiteral("Page 1 of 5"));
    // Four presses lead from page 1 to page 5 without a sound; the alert comes with the press that
    // finds no further page.
    for (int i = 0; i < 4; ++i)
        press("cmdPagedn");
    EXPECT_EQ(label(), QStringLiteral("Page 5 of 5"));
    EXPECT_EQ(alerts(), 1);
    press("cmdPagedn");
    EXPECT_EQ(alerts(), 2);
    EXPECT_EQ(control.currentPage(), 5);
    press("cmdPageup");
    EXPECT_EQ(label(), QStringLiteral("Page 4 of 5"));
}

TEST_F(PreviewTest, ShowAllThenPageDownShowsPageTwo)
{
    open();
    press("cmdPagedn");
    press("cmdShowallonoroff");
    EXPECT_EQ(control.displayMode(), 1);
    EXPECT_EQ(label(), QStringLiteral(" 5 Pages"));
    EXPECT_EQ(showAllCaption(), QStringLiteral("Show All is ON"));
    // The document was on page 2 before Show All. Page DOWN now leads to page 2 and not 3, because
    // leaving the all-pages view counts from page 1. Display mode 1 is the all-pages view and 3
    // the one-page view.
    press("cmdPagedn");
    EXPECT_EQ(control.displayMode(), 3);
    EXPECT_EQ(label(), QStringLiteral("Page 2 of 5"));

    // Leaving the all-pages view with Page UP on page 1 is silent once.
    press("cmdShowallonoroff");
    press("cmdPageup");
    EXPECT_EQ(label(), QStringLiteral("Page 1 of 5"));
    EXPECT_EQ(alerts(), 0);
    press("cmdPageup");
    EXPECT_EQ(alerts(), 1);

    // Show All off again goes back to page 1 of the one-page view.
    press("cmdShowallonoroff");
    press("cmdShowallonoroff");
    EXPECT_EQ(control.displayMode(), 3);
    EXPECT_EQ(label(), QStringLiteral("Page 1 of 5"));
}

// With no pages there is nothing to move to, but that is no alert: Show All and both page buttons
// leave the one-page mode in place silently.
TEST_F(PreviewTest, EmptyDocumentOnlySetsTheOnePageView)
{
    control.buildPages(0);
    open();
    press("cmdShowallonoroff");
    press("cmdPagedn");
    press("cmdPageup");
    EXPECT_EQ(control.displayMode(), 3);
    EXPECT_EQ(alerts(), 0);
}

// Page keys pressed in the copies box must not turn the document's pages; the same key moves them
// once the view has the focus.
TEST_F(PreviewTest, PageKeysWorkOnlyWhileTheControlHasTheFocus)
{
    FVSP& w = open();
    QLineEdit* copies = child<QLineEdit>(w, "txtCopies");
    copies->setFocus();
    QTest::keyClick(copies, Qt::Key_PageDown);
    EXPECT_EQ(control.currentPage(), 1);
    w.controlView()->setFocus();
    ASSERT_TRUE(w.controlView()->hasFocus());
    QTest::keyClick(w.controlView(), Qt::Key_PageDown);
    QTest::keyClick(w.controlView(), Qt::Key_PageDown);
    EXPECT_EQ(label(), QStringLiteral("Page 3 of 5"));
    QTest::keyClick(w.controlView(), Qt::Key_PageUp);
    EXPECT_EQ(control.currentPage(), 2);
}

TEST_F(PreviewTest, TheDocumentHasTheFocusAtOnceAndTheWheelTurnsItsPages)
{
    FVSP& w = open();
    EXPECT_TRUE(w.controlView()->hasFocus());
    QTest::keyClick(w.controlView(), Qt::Key_PageDown);
    EXPECT_EQ(control.currentPage(), 2);

    // Sends an angle delta without a pixel delta, straight to the view. In Qt 120 units are one
    // notch of a common wheel, and a negative value turns down, towards the next page.
    const auto turn = [&](int delta) {
        QWidget* view = w.controlView();
        const QPointF at = QRectF(view->rect()).center();
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    turn(-120);
    EXPECT_EQ(label(), QStringLiteral("Page 3 of 5"));
    turn(120);
    turn(120);
    EXPECT_EQ(control.currentPage(), 1);
    // A fine wheel's small steps make a page only once they add up to a notch.
    turn(-40);
    // Two steps of -40 add up to -80 and must not turn the page; the third reaches -120 and gives
    // one page.
    turn(-40);
    EXPECT_EQ(control.currentPage(), 1);
    turn(-40);
    EXPECT_EQ(control.currentPage(), 2);
    // On the first page a further turn up sounds, as Page UP does.
    turn(120);
    turn(120);
    EXPECT_EQ(control.currentPage(), 1);
    EXPECT_EQ(alerts(), 1);
}

TEST_F(PreviewTest, PageRangeAnswers)
{
    struct Case {
        const char* answer;
        int from;
        int to;
    };
    // A single number prints that page alone. A single number outside 1 to 5 prints the whole
    // document, and an end beyond the last page is cut to 5. With "4,2" the start lies after the
    // end, so it falls back to 1 and the end stays. An empty side of the comma gives all pages,
    // whereas an unreadable start, as in "x,3", becomes 1 and keeps the end. "2.5" rounds to the
    // even page 2.
    const Case cases[] = {
        {"1, 5", 1, 5},
        {"3", 3, 3},
        {"0", 1, 5},
        {"10", 1, 5},
        {"2,99", 2, 5},
        {"4,2", 1, 2},
        {"3,", 1, 5},
        {",3", 1, 5},
        {"2.5", 2, 2},
        {"x,3", 1, 3},
    };
    FVSP& w = open();
    child<QLineEdit>(w, "txtCopies")->setText(QStringLiteral("1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        control.prints.clear();
        tp.dialogs.type(QString::fromLatin1(c.answer));
        press("cmdPrint");
        // One copy makes one request per answer; the ASSERT also protects the access to the first
        // range below.
        ASSERT_EQ(ranges().size(), 1u);
        EXPECT_EQ(ranges()[0], std::make_pair(c.from, c.to));
    }
    const ScriptedDialogs::Shown& asked = tp.dialogs.shown.back();
    EXPECT_EQ(
        asked.text, QStringLiteral("Enter Starting page number, Ending page number to print (separate with comma)"));
    EXPECT_EQ(asked.title, QStringLiteral("Print Page(s)"));
    // The proposed answer covers the whole document, so confirming it unchanged prints all pages.
    EXPECT_EQ(asked.defaultText, QStringLiteral("1, 5"));

    // Cancel, or a blank answer, prints nothing.
    control.prints.clear();
    // Queued before the click, because the question is asked while the click is being handled.
    tp.dialogs.cancelInput();
    press("cmdPrint");
    tp.dialogs.type(QStringLiteral("  "));
    press("cmdPrint");
    EXPECT_TRUE(control.prints.empty());
}

TEST_F(PreviewTest, CopiesArePrintedOneRequestEach)
{
    struct Case {
        const char* copies;
        int requests;
    };
    // Zero is a valid answer that prints nothing, while an empty or unreadable box counts as one
    // copy.
    const Case cases[] = {{"3", 3}, {"0", 0}, {"", 1}, {"x", 1}};
    FVSP& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        control.prints.clear();
        QLineEdit* box = child<QLineEdit>(w, "txtCopies");
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(c.copies));
        tp.dialogs.type(QStringLiteral("2,3"));
        press("cmdPrint");
        ASSERT_EQ(control.prints.size(), size_t(c.requests));
        for (const auto& p : control.prints) {
            EXPECT_EQ(p.from, 2);
            EXPECT_EQ(p.to, 3);
            // Three copies are three requests of one copy, not one request for three.
            EXPECT_EQ(p.copies, 1);
        }
    }
    // UnloadPreviewAfterPrint is off in this fixture, so the window outlives all four rounds.
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PreviewTest, HidesTheControlWhilePrintingAndUnloadsAfterwards)
{
    tp.settings().HidePreviewWhilePrinting = true;
    tp.settings().UnloadPreviewAfterPrint = true;
    FVSP& w = open();
    child<QLineEdit>(w, "txtCopies")->setText(QStringLiteral("2"));
    press("cmdPrint");
    // One entry per request: the view stays hidden for both copies and is not shown again between
    // them.
    EXPECT_EQ(control.viewShownWhilePrinting, (std::vector<bool>{false, false}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(control.preview());

    // Copies 0 prints nothing and still closes the window.
    control.prints.clear();
    // Unloading switched the preview off. Without switching it on again, the reopened window would
    // close at once.
    control.setPreview(true);
    open();
    // Goes through window, because the second open() destroyed the window that w refers to.
    child<QLineEdit>(*window, "txtCopies")->setText(QStringLiteral("0"));
    press("cmdPrint");
    EXPECT_TRUE(control.prints.empty());
    EXPECT_FALSE(window->isVisible());
}

// The setup database blocks printing alone; paging through the preview still works.
TEST_F(PreviewTest, PrintStaysDisabledWithTheSetupDatabase)
{
    tp.settings().SetupDatabaseActive = true;
    FVSP& w = open();
    EXPECT_FALSE(child<QPushButton>(w, "cmdPrint")->isEnabled());
    press("cmdPagedn");
    EXPECT_EQ(label(), QStringLiteral("Page 2 of 5"));
}

// ---- The windows of a whole job

class JobWindowsTest : public PrintWindowsTest {
protected:
    JobWindowsTest()
    {
        tp.settings().PrinterFontName = QStringLiteral("Courier New");
        tp.settings().PrinterFontSize = 10;
        tp.settings().UnloadPreviewAfterPrint = true;
        // The form feed splits the report into two pages, which is where the page counts of 2 in
        // these tests come from.
        drives.writeFile(QStringLiteral("C:\\R.TXT"), "line one\r\n\f\r\nline two\r\n");
    }
    // Runs a whole job before it returns, so the steps for its windows must already be queued.
    void print()
    {
        TextReportRequest request;
        request.fileName = QStringLiteral("C:\\R.TXT");
        request.title = QStringLiteral("Job");
        PrintProgramReport(tp.program, windows, request);
    }
    // Picks `device` in the dialog's list and clicks Okay.
    void pickInDialog(const QString& device)
    {
        // The name is captured by value, because the step runs later, inside print(). An ASSERT
        // that fails in here ends this step and not the test.
        runner.push([device](QDialog& d) {
            showActive(d);
            auto* list = d.findChild<QListWidget*>(QStringLiteral("lstPrinters"));
            const QList<QListWidgetItem*> found = list->findItems(device, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
            click(d.findChild<QPushButton*>(QStringLiteral("cmdOkay")));
        });
    }

    ScriptedModalRunner runner;
    // Plain pointers for looking at the controls; PrintWindows receives the ownership. An entry
    // may be read just as long as its control lives, while the size of the list can be checked at
    // any time.
    std::vector<RecordingViewControl*> made;
    // Declared last, because it uses runner and its factory writes to made; it is therefore also
    // destroyed before them.
    PrintWindows windows{tp.program, runner, [this] {
                             auto c = std::make_unique<RecordingViewControl>();
                             made.push_back(c.get());
                             return c;
                         }};
};

TEST_F(JobWindowsTest, DevicePickedInTheListStaysForTheNextJobWhileTheControlLives)
{
    tp.settings().PreviewEnabled = false;
    pickInDialog(QStringLiteral("Label Printer"));
    print();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->prints.size(), 1u);
    EXPECT_EQ(made[0]->prints[0].device, QStringLiteral("Label Printer"));
    EXPECT_EQ(made[0]->prints[0].to, 2);
    // Without a preview the job still leaves its window and control alive, and that is what
    // carries the picked device over to the next job.
    EXPECT_NE(windows.previewWindow(), nullptr);

    // The next job starts with it, and Okay without a pick keeps it.
    runner.push([](QDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtPrinter"))->text(), QStringLiteral("Label Printer"));
        // Closing the dialog counts as Okay, so the job goes on with the device it proposed.
        d.close();
    });
    print();
    // Still one control: the second job reused the first one's, so its request is the second entry
    // in the same record.
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->prints.size(), 2u);
    EXPECT_EQ(made[0]->prints[1].device, QStringLiteral("Label Printer"));
    // No step is left over, so both dialogs were really shown.
    EXPECT_TRUE(runner.empty());
}

TEST_F(JobWindowsTest, PreviewIsShownAndReleasedWithItsControl)
{
    tp.settings().PreviewEnabled = true;
    pickInDialog(QStringLiteral("Label Printer"));
    // The second step belongs to the preview, which follows the printer dialog in the same job.
    runner.push([this](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("FVSP"));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Page 1 of 2"));
        tp.dialogs.type(QStringLiteral("2"));
        click(d.findChild<QPushButton*>(QStringLiteral("cmdPrint")));
        EXPECT_FALSE(d.isVisible());
        // The requests are checked inside the step, since the control is released by the time
        // print() returns and the pointer in made is then no longer valid.
        ASSERT_EQ(made.back()->prints.size(), 1u);
        EXPECT_EQ(made.back()->prints[0].device, QStringLiteral("Label Printer"));
        EXPECT_EQ(made.back()->prints[0].from, 2);
    });
    print();
    EXPECT_EQ(windows.previewWindow(), nullptr);
    EXPECT_EQ(windows.liveControl(), nullptr);

    // A new control for the next job starts on the default device again.
    runner.push([](QDialog& d) {
        // The device picked earlier went away with its control, so the new one proposes the
        // default again.
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("txtPrinter"))->text(), QStringLiteral("Office Laser"));
        click(d.findChild<QPushButton*>(QStringLiteral("cmdCancel")));
    });
    print();
    EXPECT_EQ(made.size(), 2u);
    EXPECT_TRUE(runner.empty());
}

TEST_F(PrintWindowsTest, WithoutThePrintModuleAJobPrintsNothingAndTheNextTriesAgain)
{
    drives.writeFile(QStringLiteral("C:\\R.TXT"), "line one\r\n");
    ScriptedModalRunner runner;
    int tries = 0;
    // A factory that returns null stands for a print module that cannot be loaded. The job then
    // ends as Cancelled and leaves neither a window nor a control behind.
    PrintWindows windows{tp.program, runner, [&tries]() -> std::unique_ptr<ViewablePrintControl> {
                             ++tries;
                             return nullptr;
                         }};
    TextReportRequest request;
    request.fileName = QStringLiteral("C:\\R.TXT");
    request.title = QStringLiteral("Job");
    for (const bool preview : {false, true}) {
        tp.settings().PreviewEnabled = preview;
        EXPECT_EQ(PrintProgramReport(tp.program, windows, request).ended, TextReportOutcome::Ended::Cancelled);
        EXPECT_EQ(windows.previewWindow(), nullptr);
        EXPECT_EQ(windows.liveControl(), nullptr);
    }
    // One try per job, with and without preview: the failure is not remembered, so a later job can
    // still succeed.
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(runner.empty()) << "no printer dialog box, no preview";
}

TEST_F(PrintWindowsTest, ThePrintModulesControlFillsThePreview)
{
    drives.writeFile(QStringLiteral("C:\\R.TXT"), "line one\r\n\f\r\nline two\r\n");
    tp.settings().PrinterFontName = QStringLiteral("Courier New");
    tp.settings().PrinterFontSize = 10;
    tp.settings().PreviewEnabled = true;
    ScriptedModalRunner runner;
    // No factory is given here, so PrintWindows makes its own control instead of a recording one.
    PrintWindows windows{tp.program, runner};
    runner.push([](QDialog& d) {
        EXPECT_TRUE(d.findChild<QListWidget*>(QStringLiteral("lstPrinters"))
                        ->findItems(QStringLiteral("PDF file"), Qt::MatchExactly)
                        .size()
            == 1);
        click(d.findChild<QPushButton*>(QStringLiteral("cmdOkay")));
    });
    // Set from inside the preview step, so the check at the end proves that the step ran and that
    // its window was the preview.
    bool shown = false;
    runner.push([&shown](QDialog& d) {
        showActive(d);
        shown = d.objectName() == QStringLiteral("FVSP");
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Page 1 of 2"));
        d.close();
    });
    TextReportRequest request;
    request.fileName = QStringLiteral("C:\\R.TXT");
    request.title = QStringLiteral("Job");
    // Closing the preview without printing is still a finished job, not a cancelled one.
    EXPECT_EQ(PrintProgramReport(tp.program, windows, request).ended, TextReportOutcome::Ended::Done);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(runner.empty());
    EXPECT_EQ(tp.dialogs.texts().size(), 1) << "only the question: " << tp.dialogs.texts().join(u'|').toStdString();
}

} // namespace
