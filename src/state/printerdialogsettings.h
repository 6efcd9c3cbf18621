#pragma once

#include <QString>

// Exchanged by the print engine, the printer dialog box and the preview window for one print job.
struct PrinterDialogSettings {
    QString DeviceName;
    QString CaptionText;
    bool Cancelled = false;
    qint16 Copies = 0;
    QString FontText;
};
