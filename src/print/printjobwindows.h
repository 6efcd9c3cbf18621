#pragma once

#include "state/printerdialogsettings.h"

class PrintControl;

// The windows a print job shows, as the report engine sees them. The program's implementation builds the
// printer dialog box and the preview window and shows them modally; the print control lives on the preview
// window.
class PrintJobWindows {
public:
    virtual ~PrintJobWindows() = default;
    // The preview window's control, loading the window (hidden) with a new control when none lives.
    virtual PrintControl& control() = 0;
    // The control if one lives, else null.
    virtual PrintControl* liveControl() = 0;
    // Shows the printer dialog box for these settings and returns, once it has closed, the settings as the
    // user left them; unless cancelled, the device chosen is then the control's.
    virtual PrinterDialogSettings showPrinterDialog(const PrinterDialogSettings& settings) = 0;
    // Shows the preview window, offering `copies` to print, and returns when it has closed; the window and
    // its control are then released.
    virtual void showPreview(qint16 copies) = 0;
};
