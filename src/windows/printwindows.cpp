#include "windows/printwindows.h"

#include "state/program.h"
#include "util/soundcue.h"
#include "widgets/modalrunner.h"
#include "widgets/qtprintcontrol.h"
#include "windows/frmprinterdialogbox.h"
#include "windows/fvsp.h"

PrintWindows::PrintWindows(Program& program, ModalRunner& modal, ControlFactory makeControl, QWidget* parent)
    : m_program(program)
    , m_modal(modal)
    , m_makeControl(std::move(makeControl))
    , m_parent(parent)
{
    if (!m_makeControl) {
        m_makeControl = [this]() -> std::unique_ptr<ViewablePrintControl> {
            auto control = std::make_unique<QtPrintControl>(&m_modal);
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

PrinterDialogSettings PrintWindows::showPrinterDialog(const PrinterDialogSettings& settings)
{
    PrintControl& printControl = control();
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
    m_window->setCopies(copies);
    m_modal.run(*m_window);
    unload();
}
