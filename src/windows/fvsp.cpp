/*
 * Shows the print control's document in a preview window, where the user pages through it,
 * switches between one page and all pages, and prints a range. The first show runs activate, which
 * asks the control whether it has a preview and then sizes the window and the view. The paging and
 * Show All handlers change the control's page or display mode and then call setcontrols to read
 * the state back into the labels, so the control holds the page position. Wheel turns and page
 * keys over the view arrive through eventFilter and end in the same handlers as the buttons.
 */
#include "windows/fvsp.h"

#include "platform/printcontrol.h"
#include "state/program.h"
#include "util/numeric.h"
#include "util/soundcue.h"
#include "util/text.h"
#include "widgets/screen.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// One notch of a common mouse wheel.
constexpr int kWheelNotch = 120;

template <class W>
W* place(QWidget* parent, const char* name, const QString& text, double left, double top, double width, double height)
{
    auto* w = Screen::create<W>(parent, name, left, top, width, height);
    w->setText(text);
    w->setAccessibleName(text);
    return w;
}

// A button's caption with the access key shown under the character at `key`; its name stays the caption.
void setCaption(QPushButton* button, const QString& caption, qsizetype key)
{
    QString shown = caption;
    // For "Page UP" and key 5 this gives "Page &UP", so Alt+U presses the button while its
    // accessible name stays free of the '&'.
    shown.insert(key, u'&');
    button->setText(shown);
    button->setAccessibleName(caption);
}

// A wrapped label is judged by the height it needs at its present width, a plain one by its size
// hint and line height, a button by its text plus the style's margin on both sides. Other widgets
// count as fitting, so fitText leaves them at the window's font size.
bool showsWhole(const QWidget& w)
{
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
        const QSize need = label->sizeHint();
        return need.width() <= label->width() && QFontMetrics(label->font()).height() <= label->height();
    }
    const auto* button = qobject_cast<const QPushButton*>(&w);
    if (!button)
        return true;
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const QFontMetrics metrics(button->font());
    return metrics.horizontalAdvance(button->text()) + 2 * margin <= button->width()
        && metrics.height() + 4 <= button->height();
}

// The places of the controls are fixed and their texts grow with the page count, so a text that does not
// fit gets a smaller font rather than being cut: the largest, at most the window's own, that shows it whole.
void fitText(QWidget& w)
{
    // Starting again from the parent's font lets a text that has become shorter grow back. A font
    // set in pixels reports a point size of -1 and is then shrunk in whole pixels down to 5
    // instead of quarter points down to 4.
    QFont font = w.parentWidget() ? w.parentWidget()->font() : w.font();
    w.setFont(font);
    const bool points = font.pointSizeF() > 0;
    double size = points ? font.pointSizeF() : font.pixelSize();
    const double smallest = points ? 4 : 5;
    while (!showsWhole(w) && size > smallest) {
        size -= points ? 0.25 : 1;
        if (points)
            font.setPointSizeF(size);
        else
            font.setPixelSize(int(size));
        w.setFont(font);
    }
}

} // namespace

FVSP::FVSP(Program& program, PrintControl& control, QWidget* controlView, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_program(program)
    , m_control(control)
{
    setObjectName(QStringLiteral("FVSP"));
    setWindowTitle(QStringLiteral("KORDEX Print Preview"));

    Label1 = place<QLabel>(this, "Label1",
        QStringLiteral("Double LEFT Click Below to Zoom IN Double RIGHT Click Below to Zoom OUT"), 120, 120, 3015, 495);
    Label1->setWordWrap(true);
    cmdShowallonoroff
        = place<QPushButton>(this, "cmdShowallonoroff", QStringLiteral("Show All is OFF"), 3600, 120, 1335, 375);
    cmdPageup = place<QPushButton>(this, "cmdPageup", QStringLiteral("Page UP"), 5040, 120, 1335, 375);
    cmdPagedn = place<QPushButton>(this, "cmdPagedn", QStringLiteral("Page DOWN"), 6480, 120, 1335, 375);
    Label2 = place<QLabel>(this, "Label2", QString(), 8040, 240, 1215, 255);
    Label3 = place<QLabel>(this, "Label3", QStringLiteral("Copies ="), 9240, 240, 615, 375);
    txtCopies = place<QLineEdit>(this, "txtCopies", QString(), 9960, 240, 255, 285);
    txtCopies->setMaxLength(1);
    txtCopies->setAccessibleName(QStringLiteral("Copies"));
    Label3->setBuddy(txtCopies);
    cmdPrint = place<QPushButton>(this, "cmdPrint", QStringLiteral("Print Page(s)"), 10560, 120, 1215, 375);
    // Push buttons in a dialog are auto-default, so without this Enter in the copies box would
    // press one of them.
    for (QPushButton* b : {cmdShowallonoroff, cmdPageup, cmdPagedn, cmdPrint})
        b->setAutoDefault(false);
    setCaption(cmdPageup, cmdPageup->accessibleName(), 5);
    setCaption(cmdPagedn, cmdPagedn->accessibleName(), 5);
    setCaption(cmdPrint, cmdPrint->accessibleName(), 0);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, cmdPageup, cmdPagedn, Label3, cmdPrint})
        fitText(*w);

    VSPrinter = controlView;
    VSPrinter->setParent(this);
    VSPrinter->setObjectName(QStringLiteral("VSPrinter"));
    VSPrinter->move(Screen::toPixelsX(120), Screen::toPixelsY(600));
    VSPrinter->installEventFilter(this);
    // A scroll area gets its wheel events on the viewport, so the filter has to sit there too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(VSPrinter))
        area->viewport()->installEventFilter(this);

    connect(cmdShowallonoroff, &QPushButton::clicked, this, &FVSP::cmdShowallonoroff_Click);
    connect(cmdPageup, &QPushButton::clicked, this, &FVSP::cmdPageup_Click);
    connect(cmdPagedn, &QPushButton::clicked, this, &FVSP::cmdPagedn_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &FVSP::cmdPrint_Click);

    // Load.
    m_control.setKeptValue(113, 15);
    if (m_program.settings.SetupDatabaseActive)
        cmdPrint->setEnabled(false);
}

void FVSP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        // Set before activate, so that a resize during the placing already fits the view; a later
        // show does not run activate again.
        m_activated = true;
        activate();
    }
}

void FVSP::activate()
{
    if (!m_control.preview()) {
        // Closing from inside the show would leave a modal loop that starts afterwards waiting forever.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    // The frame, title bar included, within the screen less its panels.
    Screen::placeFrame(this, Screen::availableArea(this), true);
    fitControl();
    m_program.pointer.setBusy(false);
    txtCopies->setText(QString::number(m_copies));
    // The control stays at one copy because cmdPrint_Click repeats the printing itself; with both
    // counting, 3 copies would come out as 9.
    m_control.setCopies(1);
    setcontrols();
    // Page Up and Page Down page the document from the start.
    VSPrinter->setFocus(Qt::OtherFocusReason);
}

void FVSP::fitControl()
{
    // Leaves 360 twips at the right and 720 at the bottom; the floor of 1 keeps the size positive
    // in a very small window.
    VSPrinter->resize(std::max(1, width() - VSPrinter->x() - Screen::toPixelsX(360)),
        std::max(1, height() - VSPrinter->y() - Screen::toPixelsY(720)));
}

void FVSP::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_activated)
        fitControl();
}

void FVSP::setcontrols()
{
    // Display mode 1 shows all pages and 3 a single one, as the captions here tell.
    if (m_control.displayMode() == 1) {
        Label2->setText(QStringLiteral(" %1 Pages").arg(m_control.pageCount()));
        setCaption(cmdShowallonoroff, QStringLiteral("Show All is ON"), 0);
    } else {
        Label2->setText(QStringLiteral("Page %1 of %2").arg(m_control.currentPage()).arg(m_control.pageCount()));
        setCaption(cmdShowallonoroff, QStringLiteral("Show All is OFF"), 0);
    }
    Label2->setAccessibleName(Label2->text());
    fitText(*Label2);
    fitText(*cmdShowallonoroff);
}

void FVSP::alert()
{
    PlayCue(Cue::Alert, m_program.settings.cueFiles(), m_program.sound);
}

void FVSP::cmdShowallonoroff_Click()
{
    if (m_control.displayMode() == 1) {
        m_control.setDisplayMode(3);
        m_control.setCurrentPage(1);
    } else {
        // Lets the next Page Up at page 1 just return to the single page instead of sounding the
        // alert.
        LeavingShowAll = true;
        m_control.setCurrentPage(1);
        m_control.setDisplayMode(1);
    }
    setcontrols();
}

void FVSP::cmdPageup_Click()
{
    // Paging leaves Show All first. With page 1 current and LeavingShowAll set, the first press
    // only clears the flag and the second one alerts.
    m_control.setDisplayMode(3);
    if (m_control.pageCount() != 0) {
        if (m_control.currentPage() > 1)
            m_control.setCurrentPage(m_control.currentPage() - 1);
        else if (LeavingShowAll)
            LeavingShowAll = false;
        else
            alert();
    }
    setcontrols();
}

void FVSP::cmdPagedn_Click()
{
    m_control.setDisplayMode(3);
    if (m_control.pageCount() != 0) {
        if (m_control.currentPage() < m_control.pageCount())
            m_control.setCurrentPage(m_control.currentPage() + 1);
        else
            alert();
    }
    setcontrols();
}

void FVSP::cmdPrint_Click()
{
    const int n = m_control.pageCount();
    QString answer = m_program.dialogs.input(
        QStringLiteral("Enter Starting page number, Ending page number to print (separate with comma)"),
        QStringLiteral("Print Page(s)"), QStringLiteral("1, %1").arg(n));
    if (IsBlank(answer))
        return;
    // p is the place just after the comma, 0 without one. A lone "3" becomes "3,3" with p 2 and
    // prints page 3 only; an answer with neither comma nor number keeps p at 0 and prints the
    // whole document.
    qsizetype p = answer.indexOf(u',') + 1;
    if (p == 0 && RoundHalfEven(ValPrefix(answer)) != 0) {
        p = answer.size() + 1;
        answer = answer + u',' + answer;
    }
    int from = 1;
    int to = n;
    if (p < answer.size() && p > 1) {
        from = ValInt(answer.left(p - 1));
        to = ValInt(answer.mid(p));
        // The end is cut to the page count before the start is checked. Of 6 pages, "4, 99" prints
        // 4 to 6, while "5, 2" has its start past its end and prints 1 to 2.
        if (to > n)
            to = n;
        if (from < 1 || from > to)
            from = 1;
    }
    // Anything but a digit in the one-character box prints one copy.
    const QString copiesText = txtCopies->text();
    const int copies = copiesText.size() == 1 && copiesText[0].isDigit() ? copiesText[0].digitValue() : 1;
    const bool hide = m_program.settings.HidePreviewWhilePrinting;
    // A 0 in the box is a digit, so the loop does not run and nothing is printed.
    for (int c = 1; c <= copies; ++c) {
        if (hide)
            VSPrinter->hide();
        m_control.printPages(from, to);
        if (hide)
            VSPrinter->show();
    }
    if (m_program.settings.UnloadPreviewAfterPrint)
        close();
}

bool FVSP::wheel(QWheelEvent* event)
{
    if (m_control.displayMode() == 1)
        return false;
    const int turn = event->angleDelta().y();
    if (turn == 0)
        return false;
    // The page scrolls first where it is larger than the view; only at its end does the page turn.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(VSPrinter)) {
        const QScrollBar* bar = area->verticalScrollBar();
        // Scrolling down with room below, or up with room above, is left to the view, and the turn
        // gathered so far is dropped, so the count towards a page turn begins only at the edge.
        if (turn < 0 ? bar->value() < bar->maximum() : bar->value() > bar->minimum()) {
            m_wheelTurned = 0;
            return false;
        }
    }
    // A change of direction drops what the other direction had gathered.
    if ((turn < 0) != (m_wheelTurned < 0))
        m_wheelTurned = 0;
    m_wheelTurned += turn;
    // A fine-grained wheel sends small steps: a page turns per notch, not per step.
    while (std::abs(m_wheelTurned) >= kWheelNotch) {
        if (m_wheelTurned < 0) {
            m_wheelTurned += kWheelNotch;
            cmdPagedn_Click();
        } else {
            m_wheelTurned -= kWheelNotch;
            cmdPageup_Click();
        }
    }
    event->accept();
    return true;
}

bool FVSP::eventFilter(QObject* watched, QEvent* event)
{
    // The second test catches the viewport, whose parent is the view.
    if (event->type() == QEvent::Wheel && (watched == VSPrinter || watched->parent() == VSPrinter)) {
        if (wheel(static_cast<QWheelEvent*>(event)))
            return true;
    }
    if (watched == VSPrinter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp) {
            cmdPageup_Click();
            return true;
        }
        if (key == Qt::Key_PageDown) {
            cmdPagedn_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FVSP::done(int result)
{
    // Accepting, rejecting and closing the window all come through here, so the control's preview
    // ends whichever way the window goes.
    m_control.setPreview(false);
    QDialog::done(result);
}
