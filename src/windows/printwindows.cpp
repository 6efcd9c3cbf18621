#include "windows/printwindows.h"

#include "state/program.h"
#include "util/soundcue.h"
#include "widgets/modalrunner.h"
#include "widgets/qtprintcontrol.h"
#include "windows/frmprinterdialogbox.h"
#include "windows/fvsp.h"

PrintWindows::PrintWindows(Program& program, ControlFactory makeControl, QWidget* parent)
    : m_program(program)
    , m_makeControl(std::move(makeControl))
    , m_parent(parent)
{
    if (!m_makeControl) {
        m_makeControl = [this]() -> std::unique_ptr<ViewablePrintControl> {
            auto control = std::make_unique<QtPrintControl>(&runner());
            control->setErrorReporter([this](const QString& error) {
                PlayCue(Cue::Alert, m_program.settings.cueFiles(), m_program.sound);
                m_program.dialogs.message(
                    error, QStringLiteral("Printing"), DialogButtons::Ok, DialogIcon::Critical, DialogAnswer::Ok);
            });
            return control;
        };
    }
}

PrintWindows::~PrintWindows()
{
    unload();
}

ModalRunner& PrintWindows::runner()
{
    if (m_program.modal)
        return *m_program.modal;
    if (!m_fallbackRunner)
        m_fallbackRunner = std::make_unique<ModalRunner>();
    return *m_fallbackRunner;
}

void PrintWindows::load()
{
    if (m_window)
        return;
    m_control = m_makeControl();
    m_window = std::make_unique<FVSP>(m_program, *m_control, m_control->createView(nullptr), m_parent);
}

void PrintWindows::unload()
{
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
    return m_control.get();
}

void PrintWindows::showPrinterDialog()
{
    PrintControl& printControl = control();
    frmPrinterdialogbox dialog(m_program.settings, m_program.sound, m_parent);
    dialog.setSettings(m_program.printerDialog);
    dialog.setDevices(printControl.devices());
    runner().run(dialog);
    const PrinterDialogSettings chosen = dialog.settings();
    m_program.printerDialog.DeviceName = chosen.DeviceName;
    m_program.printerDialog.Copies = chosen.Copies;
    m_program.printerDialog.Cancelled = chosen.Cancelled;
    // A name that matches no device keeps the current printer.
    if (!chosen.Cancelled && !dialog.chosenDevice().isEmpty())
        printControl.setDevice(dialog.chosenDevice());
}

void PrintWindows::showPreview()
{
    if (!m_window)
        return;
    runner().run(*m_window);
    unload();
}
