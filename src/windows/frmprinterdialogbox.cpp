#include "windows/frmprinterdialogbox.h"

#include "state/programsettings.h"
#include "util/numeric.h"
#include "util/soundcue.h"
#include "util/text.h"
#include "widgets/screen.h"
#include "widgets/screenfonts.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

frmPrinterdialogbox::frmPrinterdialogbox(const ProgramSettings& settings, SoundPlayer& sound, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_programSettings(settings)
    , m_sound(sound)
{
    setObjectName(QStringLiteral("frmPrinterdialogbox"));
    setWindowTitle(QStringLiteral("Printer Dialog Box"));
    setFixedSize(Screen::toPixelsX(8910), Screen::toPixelsY(6525));

    optPortrait = Screen::create<QRadioButton>(this, "optPortrait", 120, 240, 1215, 495);
    optPortrait->setText(QStringLiteral("Portrait"));
    optPortrait->hide();
    optLandscape = Screen::create<QRadioButton>(this, "optLandscape", 120, 720, 1215, 495);
    optLandscape->setText(QStringLiteral("Landscape"));
    optLandscape->hide();

    Label1 = Screen::create<QLabel>(this, "Label1", 120, 1800, 615, 495);
    Label1->setText(QStringLiteral("Copies"));
    txtCopies = Screen::create<QLineEdit>(this, "txtCopies", 840, 1800, 375, 285);
    txtCopies->setText(QStringLiteral("1"));
    txtCopies->setAccessibleName(QStringLiteral("Copies"));
    Label1->setBuddy(txtCopies);
    txtCopies->installEventFilter(this);

    Label2 = Screen::create<QLabel>(this, "Label2", 1560, 1560, 1575, 255);
    Label2->setText(QStringLiteral("Selected Printer"));
    txtPrinter = Screen::create<QLineEdit>(this, "txtPrinter", 1560, 1800, 3375, 375);
    txtPrinter->setText(QStringLiteral("Default"));
    txtPrinter->setEnabled(false);
    txtPrinter->setAccessibleName(QStringLiteral("Selected Printer"));
    txtFontnameandsize = Screen::create<QLineEdit>(this, "txtFontnameandsize", 1560, 2400, 3375, 375);
    txtFontnameandsize->setText(QStringLiteral("Font"));
    txtFontnameandsize->setEnabled(false);
    txtFontnameandsize->setAccessibleName(QStringLiteral("Font"));

    cmdOkay = Screen::create<QPushButton>(this, "cmdOkay", 5280, 360, 3400, 495);
    cmdOkay->setText(QStringLiteral("Okay"));
    cmdCancel = Screen::create<QPushButton>(this, "cmdCancel", 5280, 1080, 3400, 495);
    cmdCancel->setText(QStringLiteral("Cancel"));
    for (QPushButton* b : {cmdOkay, cmdCancel}) {
        // Enter on a button that has the focus presses that button; elsewhere it presses Okay.
        b->setAutoDefault(true);
        b->setAccessibleName(b->text());
        // The access key shown under the first letter; the name stays the caption.
        b->setText(u'&' + b->text());
    }
    cmdOkay->setDefault(true);
    for (QLabel* l : {Label1, Label2})
        l->setAccessibleName(l->text());

    lstPrinters = Screen::create<QListWidget>(this, "lstPrinters", 5280, 1800, 3400, 4380);
    QFont listFont(ScreenFontFamily(QStringLiteral("MS Sans Serif")));
    listFont.setPointSizeF(9.75);
    lstPrinters->setFont(listFont);
    lstPrinters->setAccessibleName(QStringLiteral("Printers"));

    connect(cmdOkay, &QPushButton::clicked, this, &frmPrinterdialogbox::cmdOkay_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrinterdialogbox::cmdCancel_Click);
    connect(lstPrinters, &QListWidget::itemClicked, this, &frmPrinterdialogbox::lstPrinters_Click);
    connect(lstPrinters, &QListWidget::itemDoubleClicked, this, &frmPrinterdialogbox::lstPrinters_Click);
    connect(lstPrinters, &QListWidget::itemSelectionChanged, this, &frmPrinterdialogbox::lstPrinters_Click);
}

void frmPrinterdialogbox::setSettings(const PrinterDialogSettings& settings)
{
    m_settings = settings;
    setWindowTitle(IsBlank(settings.CaptionText) ? QStringLiteral("Printer Dialog Box")
                                                 : QStringLiteral("Printer Dialog Box - ") + settings.CaptionText);
    txtPrinter->setText(settings.DeviceName);
    txtFontnameandsize->setText(settings.FontText);
    if (settings.Copies > 1)
        txtCopies->setText(QString::number(settings.Copies));
}

void frmPrinterdialogbox::setDevices(const QStringList& devices)
{
    m_devices = devices;
    lstPrinters->clear();
    lstPrinters->addItems(devices);
}

void frmPrinterdialogbox::lstPrinters_Click()
{
    const QList<QListWidgetItem*> selected = lstPrinters->selectedItems();
    if (!selected.isEmpty())
        txtPrinter->setText(selected.constFirst()->text());
}

void frmPrinterdialogbox::txtCopies_LostFocus()
{
    const double number = ValPrefix(txtCopies->text());
    if (number >= 1 && number <= 9) {
        m_settings.Copies = static_cast<qint16>(RoundHalfEven(number));
    } else {
        txtCopies->setText(QStringLiteral("1"));
        m_settings.Copies = 1;
        PlayCue(Cue::Alert, m_programSettings.cueFiles(), m_sound);
    }
}

bool frmPrinterdialogbox::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box for another control of this window counts; switching windows does not.
    if (watched == txtCopies && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_unloading)
            txtCopies_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrinterdialogbox::cmdOkay_Click()
{
    // Pressed by Enter or its access key, the button takes no focus: a number just typed must count all the same.
    if (txtCopies->hasFocus())
        cmdOkay->setFocus(Qt::OtherFocusReason);
    cmdOkay->setEnabled(false);
    cmdCancel->setEnabled(false);
    unload(QDialog::Accepted);
}

void frmPrinterdialogbox::cmdCancel_Click()
{
    m_settings.Cancelled = true;
    unload(QDialog::Rejected);
}

// Escape is taken as Cancel.
void frmPrinterdialogbox::reject()
{
    cmdCancel_Click();
}

// The close box acts as Okay.
void frmPrinterdialogbox::closeEvent(QCloseEvent* event)
{
    event->accept();
    unload(QDialog::Accepted);
}

void frmPrinterdialogbox::unload(int result)
{
    if (m_unloading)
        return;
    m_unloading = true;
    if (!m_settings.Cancelled) {
        m_settings.DeviceName = txtPrinter->text();
        m_chosenDevice.clear();
        for (const QString& device : m_devices) {
            if (SameText(device, m_settings.DeviceName)) {
                m_chosenDevice = device;
                break;
            }
        }
    }
    QDialog::done(result);
}
