#pragma once

#include "print/printjobwindows.h"

#include <functional>
#include <memory>

class FVSP;
class ModalRunner;
class ViewablePrintControl;
class QWidget;
struct Program;

// The program's print job windows: the preview window FVSP, loaded hidden with a new control when a job
// first needs the control and released when it closes, and the printer dialog box, made anew for each job.
// Both are shown through the modal runner given.
class PrintWindows : public PrintJobWindows {
public:
    using ControlFactory = std::function<std::unique_ptr<ViewablePrintControl>()>;

    // Without a factory the control is the Qt one from the print module, reporting print failures (and a
    // module that cannot be loaded) in a message box. A factory that makes no control ends each job at the
    // printer dialog box, printing nothing. The windows
    // are shown over `parent` (the main window), which keeps them out of the taskbar.
    PrintWindows(Program& program, ModalRunner& modal, ControlFactory makeControl = {}, QWidget* parent = nullptr);
    ~PrintWindows() override;

    PrintControl& control() override;
    PrintControl* liveControl() override;
    PrinterDialogSettings showPrinterDialog(const PrinterDialogSettings& settings) override;
    void showPreview(qint16 copies) override;

    // The loaded preview window, or null.
    FVSP* previewWindow() const { return m_window.get(); }

private:
    void load();
    void unload();
    void tell(const QString& error);

    Program& m_program;
    ModalRunner& m_modal;
    ControlFactory m_makeControl;
    QWidget* m_parent;
    std::unique_ptr<ViewablePrintControl> m_control;
    std::unique_ptr<FVSP> m_window;
};
