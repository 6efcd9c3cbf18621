#pragma once

#include "state/printerdialogsettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class SoundPlayer;
struct ProgramSettings;

// Lets the user pick the printer and the number of copies for one print job. The caller hands in the
// settings and the device list, shows the window modally, then reads settings() and chosenDevice().
class frmPrinterdialogbox : public QDialog {
    Q_OBJECT
public:
    frmPrinterdialogbox(const ProgramSettings& settings, SoundPlayer& sound, QWidget* parent = nullptr);

    void setSettings(const PrinterDialogSettings& settings);
    void setDevices(const QStringList& devices);
    // DeviceName, Copies and Cancelled as the user left them.
    PrinterDialogSettings settings() const { return m_settings; }
    // The listed device that DeviceName names (case and surrounding blanks aside), spelt as listed; empty
    // when none does or the dialog was cancelled.
    QString chosenDevice() const { return m_chosenDevice; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOkay_Click();
    void cmdCancel_Click();
    void lstPrinters_Click();
    void txtCopies_LostFocus();
    // Runs the closing rules once, whichever way the window closes.
    void unload(int result);

    const ProgramSettings& m_programSettings;
    SoundPlayer& m_sound;
    PrinterDialogSettings m_settings;
    QStringList m_devices;
    QString m_chosenDevice;
    bool m_unloading = false;

    QRadioButton* optPortrait;
    QRadioButton* optLandscape;
    QLabel* Label1;
    QLineEdit* txtCopies;
    QLabel* Label2;
    QLineEdit* txtPrinter;
    QLineEdit* txtFontnameandsize;
    QPushButton* cmdOkay;
    QPushButton* cmdCancel;
    QListWidget* lstPrinters;
};
