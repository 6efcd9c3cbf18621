#include "windows/printwindows.h"

#include "state/program.h"
#include "util/soundcue.h"
#include "widgets/modalrunner.h"
#include "widgets/printstack.h"
#include "windows/frmprinterdialogbox.h"
#include "windows/fvsp.h"

namespace {

// Stands in for the control while the print module cannot be loaded: it takes every setting and prints
// nothing, and the job ends at the printer dialog box, which is not shown.
class UnavailablePrintControl : public ViewablePrintControl {
public:
    explicit UnavailablePrintControl(QString error)
        : m_error(std::move(error))
    {
    }
    QStringList devices() const override { return {}; }
    QString device() const override { return {}; }
    bool setDevice(const QString&) override { return false; }
    int copies() const override { return 1; }
    bool setCopies(int) override { return false; }
    int copyHandling() const override { return 1; }
    bool setCopyHandling(int) override { return false; }
    int orientation() const override { return 1; }
    bool setOrientation(int) override { return false; }
    int status() const override { return 0; }
    QString fontName() const override { return {}; }
    bool setFontName(const QString&) override { return false; }
    double fontSize() const override { return 0; }
    bool setFontSize(double) override { return false; }
    bool fontBold() const override { return false; }
    void setFontBold(bool) override { }
    PrintColour textColour() const override { return {}; }
    void setTextColour(PrintColour) override { }
    double currentX() const override { return 0; }
    double currentY() const override { return 0; }
    void setCurrentX(double) override { }
    void setCurrentY(double) override { }
    void printText(QStringView) override { }
    double textWidth(QStringView) override { return 0; }
    void setBoxStyle(int) override { }
    void drawRectangle(double, double, double, double) override { }
    void setDocumentName(const QString&) override { }
    void startDoc() override { }
    void newPage() override { }
    bool endDoc() override { return false; }
    void abortDoc() override { }
    bool preview() const override { return false; }
    void setPreview(bool) override { }
    int pageCount() const override { return 0; }
    int currentPage() const override { return 1; }
    void setCurrentPage(int) override { }
    int displayMode() const override { return 3; }
    void setDisplayMode(int) override { }
    bool printPages(int, int) override { return false; }
    QString errorText() const override { return m_error; }
    void setKeptValue(int, double) override { }
    double keptValue(int) const override { return 0; }
    // load makes no window around this control, so no view is asked for here.
    QWidget* createView(QWidget*) override { return nullptr; }

private:
    QString m_error;
};

} // namespace

PrintWindows::PrintWindows(Program& program, ModalRunner& modal, ControlFactory makeControl, QWidget* parent)
    : m_program(program)
    , m_modal(modal)
    , m_makeControl(std::move(makeControl))
    , m_parent(parent)
{
    if (!m_makeControl) {
        m_makeControl = [this]() -> std::unique_ptr<ViewablePrintControl> {
            QString error;
            auto control = LoadPrintControl(
                &m_modal, [this](const QString& failure) { tell(failure); }, &error);
            if (!control)
                tell(QStringLiteral("Printing is not available. ") + error
                    + QStringLiteral(" Reinstall Bendario, then print again."));
            return control;
        };
    }
}

void PrintWindows::tell(const QString& error)
{
    PlayCue(Cue::Alert, m_program.settings.cueFiles(), m_program.sound);
    m_program.dialogs.message(
        error, QStringLiteral("Printing"), DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
}

PrintWindows::~PrintWindows()
{
    unload();
}

void PrintWindows::load()
{
    // Does nothing while a control exists, so a job's repeated calls to control() work on the same
    // one.
    if (m_control)
        return;
    m_control = m_makeControl();
    if (!m_control) {
        // Keeps control() from dereferencing null; m_window stays empty to mark the case.
        m_control = std::make_unique<UnavailablePrintControl>(QStringLiteral("The print module is not loaded."));
        return;
    }
    // The view is created without a parent and the window takes it over. The window also keeps a
    // reference to the control, so the control has to exist first.
    m_window = std::make_unique<FVSP>(m_program, *m_control, m_control->createView(nullptr), m_parent);
}

void PrintWindows::unload()
{
    // The window goes first: it refers to the control and owns the control's view.
    m_window.reset();
    m_control.reset();
}

PrintControl& PrintWindows::control()
{
    load();
    return *m_control;
}

PrintControl* PrintWindows::liveControl()
{
    // Gives null when nothing is loaded and, unlike control(), loads nothing.
    return m_control.get();
}

PrinterDialogSettings PrintWindows::showPrinterDialog(const PrinterDialogSettings& settings)
{
    PrintControl& printControl = control();
    if (!m_window) {
        // No print module: the job ends here, and the next one tries to load it again.
        unload();
        PrinterDialogSettings cancelled = settings;
        cancelled.Cancelled = true;
        return cancelled;
    }
    frmPrinterdialogbox dialog(m_program.settings, m_program.sound, m_parent);
    dialog.setSettings(settings);
    dialog.setDevices(printControl.devices());
    m_modal.run(dialog);
    const PrinterDialogSettings chosen = dialog.settings();
    // A name that matches no device keeps the current printer.
    if (!chosen.Cancelled && !dialog.chosenDevice().isEmpty())
        printControl.setDevice(dialog.chosenDevice());
    return chosen;
}

void PrintWindows::showPreview(qint16 copies)
{
    if (!m_window)
        return;
    // Has to precede the run, since the window puts the number in its copies box when it is first
    // shown.
    m_window->setCopies(copies);
    m_modal.run(*m_window);
    // The window activates itself only on its first show, so the next job needs a new one.
    unload();
}
