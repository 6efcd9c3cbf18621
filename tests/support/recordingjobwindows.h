#pragma once

#include "print/printjobwindows.h"
#include "recordingprintcontrol.h"
#include "state/program.h"

#include <functional>
#include <memory>

// The job's windows without widgets: the printer dialog runs a script on the settings, the preview is
// counted and releases the control as the window does. Released controls are kept for inspection.
class RecordingJobWindows : public PrintJobWindows {
public:
    using DialogScript = std::function<void(PrinterDialogSettings&, RecordingPrintControl&)>;

    explicit RecordingJobWindows(Program& program)
        : m_program(program)
    {
    }

    PrintControl& control() override { return recording(); }
    PrintControl* liveControl() override { return m_control.get(); }
    void showPrinterDialog() override
    {
        ++dialogsShown;
        dialogSeen = m_program.printerDialog;
        if (onDialog)
            onDialog(m_program.printerDialog, recording());
    }
    void showPreview() override
    {
        ++previewsShown;
        m_control->setPreview(false);
        released.push_back(std::move(m_control));
    }

    RecordingPrintControl& recording()
    {
        if (!m_control) {
            m_control = std::make_unique<RecordingPrintControl>();
            ++controlsMade;
        }
        return *m_control;
    }
    // The control of the latest job, live or released.
    RecordingPrintControl& last() { return m_control ? *m_control : *released.back(); }

    DialogScript onDialog;
    PrinterDialogSettings dialogSeen;
    int dialogsShown = 0;
    int previewsShown = 0;
    int controlsMade = 0;
    std::vector<std::unique_ptr<RecordingPrintControl>> released;

private:
    Program& m_program;
    std::unique_ptr<RecordingPrintControl> m_control;
};
