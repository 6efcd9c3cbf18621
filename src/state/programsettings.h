#pragma once

#include "util/files.h"
#include "util/soundcue.h"

#include <QString>

#include <array>

// The named values that the rest of the program reads; filled once at start-up from the setup sheet.
// Until then every setting holds its empty value.
struct ProgramSettings {
    QString SystemDrive;
    QString DataDrive;
    QString SystemFolder;
    QString LocalCopyFolder;
    bool UseLocalCopy = false;
    QString DoneSoundFile;
    QString AlertSoundFile;
    bool LibrarySaveDisabled = false;
    bool PrintoutRuling = false;
    QString PrinterFontName;
    double PrinterFontSize = 0;
    bool PreviewEnabled = false;
    bool UnloadPreviewAfterPrint = false;
    bool HidePreviewWhilePrinting = false;
    std::array<QString, 10> UserColours;
    bool BlackOnly = false;
    qint16 PrintControlOption = 0;
    bool CopyHandlingFlag = false;
    bool SetupDatabaseActive = false;
    bool BrowseForDataDrive = false;
    QString BrowseStartDrive;

    // Not from the setup sheet: how long a failing file step is retried (tests shorten it).
    int FileRetryMillis = kFileRetryMillis;

    SharedReadOptions sharedRead() const { return {FileRetryMillis, UseLocalCopy, LocalCopyFolder}; }
    CueFiles cueFiles() const { return {DoneSoundFile, AlertSoundFile}; }
};
