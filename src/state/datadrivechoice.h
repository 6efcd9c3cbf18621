#pragma once

#include <QString>

// The record of the start-up question about the data drive; lives for the whole run.
struct DataDriveChoice {
    bool Asked = false;
    QString StartFolder;
    QString ChosenDrive;
    bool Changed = false;
};
