#pragma once

#include "platform/clock.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "state/datadrivechoice.h"
#include "state/fileviewersettings.h"
#include "state/printerdialogsettings.h"
#include "state/programsettings.h"
#include "state/savedprinterstate.h"
#include "state/searchrequest.h"
#include "state/setuplines.h"

#include <QStringList>

class ModalRunner;

// The program-wide records, created by main (or a test) and handed by reference to whoever needs them,
// together with the platform edge they talk to.
struct Program {
    Program(Clock& clock, UserDialogs& dialogs, SoundPlayer& sound, MousePointer& pointer)
        : clock(clock)
        , dialogs(dialogs)
        , sound(sound)
        , pointer(pointer)
    {
    }

    ProgramSettings settings;
    SetupLines setupLines;
    DataDriveChoice dataDriveChoice;
    SearchRequest searchRequest;
    SearchResult searchResult;
    PrinterDialogSettings printerDialog;
    SavedPrinterState savedPrinterState;
    FileViewerSettings viewer;

    Clock& clock;
    UserDialogs& dialogs;
    SoundPlayer& sound;
    MousePointer& pointer;
    // Shows the program's modal windows; set by the windows' owner, never used by the core.
    ModalRunner* modal = nullptr;
};
