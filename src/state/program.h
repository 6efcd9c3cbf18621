#pragma once

#include "platform/clock.h"
#include "platform/mousepointer.h"
#include "platform/soundplayer.h"
#include "platform/userdialogs.h"
#include "state/datadrivechoice.h"
#include "state/fileviewersettings.h"
#include "state/programsettings.h"
#include "state/savedprinterstate.h"
#include "state/setuplines.h"

#include <QStringList>

// The program-wide records, created by main (or a test), with the platform edge they talk to. The windows
// hold it; core routines take only the records they use.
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
    SavedPrinterState savedPrinterState;
    FileViewerSettings viewer;

    Clock& clock;
    UserDialogs& dialogs;
    SoundPlayer& sound;
    MousePointer& pointer;
};
