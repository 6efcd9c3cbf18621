#pragma once

#include <QString>

#include <array>

// Retries of a failing file step go on for at most this long before the failure goes to the caller.
inline constexpr int kFileRetryMillis = 3000;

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
};
