#pragma once

#include <QDialog>

class PrintControl;
class QLabel;
class QLineEdit;
class QPushButton;
struct Program;

// The print preview window: carries the print control's view, pages through the document, switches
// between one page and all pages, and prints a range of pages in a number of copies.
class FVSP : public QDialog {
    Q_OBJECT
public:
    // Loads the window with the control and the widget that shows its document (which the window takes).
    FVSP(Program& program, PrintControl& control, QWidget* controlView, QWidget* parent = nullptr);

    bool LeavingShowAll = false;

    // The copies the window offers when it shows: those the printer dialog box left.
    void setCopies(qint16 copies) { m_copies = copies; }

    void setcontrols();
    QWidget* controlView() const { return VSPrinter; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activate();
    void fitControl();
    // A wheel turn over the document: past the end of the page shown it turns the page.
    bool wheel(QWheelEvent* event);
    void cmdShowallonoroff_Click();
    void cmdPageup_Click();
    void cmdPagedn_Click();
    void cmdPrint_Click();
    void alert();

    Program& m_program;
    PrintControl& m_control;
    bool m_activated = false;
    qint16 m_copies = 0;
    int m_wheelTurned = 0;

    QLabel* Label1;
    QPushButton* cmdShowallonoroff;
    QPushButton* cmdPageup;
    QPushButton* cmdPagedn;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* txtCopies;
    QPushButton* cmdPrint;
    QWidget* VSPrinter;
};
