#pragma once

#include "print/printjobwindows.h"
#include "print/textreport.h"
#include "recordingprintcontrol.h"
#include "state/program.h"

#include <functional>
#include <memory>

// The job's windows without widgets: the printer dialog runs a script on the settings, the preview is
// counted and releases the control as the window does. Released controls are kept for inspection.
class RecordingJobWindows : public PrintJobWindows {
public:
    using DialogScript = std::function<void(PrinterDialogSettings&, RecordingPrintControl&)>;

    PrintControl& control() override { return recording(); }
    PrintControl* liveControl() override { return m_control.get(); }
    PrinterDialogSettings showPrinterDialog(const PrinterDialogSettings& settings) override
    {
        ++dialogsShown;
        dialogSeen = settings;
        PrinterDialogSettings left = settings;
        if (onDialog)
            onDialog(left, recording());
        return left;
    }
    void showPreview(qint16 copies) override
    {
        ++previewsShown;
        previewCopies = copies;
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
    qint16 previewCopies = 0;
    int controlsMade = 0;
    std::vector<std::unique_ptr<RecordingPrintControl>> released;

private:
    std::unique_ptr<RecordingPrintControl> m_control;
};

// A report printed with a test's whole program, handed its records as the main window hands them.
inline TextReportOutcome PrintProgramReport(
    Program& program, PrintJobWindows& windows, const TextReportRequest& request)
{
    return PrintTextReport(
        program.settings, program.savedPrinterState, {program.dialogs, program.sound, windows}, request);
}
