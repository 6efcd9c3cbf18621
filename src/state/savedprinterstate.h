#pragma once

#include <QString>

// Four settings of the print control as they were after the printer dialog, put back at the end of a job.
struct SavedPrinterState {
    qint16 PageFormat = 0;
    double FontSize = 0;
    QString FontName;
    qint16 Copies = 0;
};
