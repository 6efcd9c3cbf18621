#pragma once

#include "setup/setupstore.h"
#include "state/program.h"

// The setup routines on a test's whole program, handed its records as the main window hands them.
inline SetupEdge SetupEdgeOf(Program& program, SearchWindowOpener& searchWindow)
{
    return {program.dialogs, program.sound, program.clock, searchWindow};
}

inline SetupReadOutcome ReadProgramSetup(Program& program, SearchWindowOpener& searchWindow)
{
    return ReadSetup(program.setupLines, program.settings, program.dataDriveChoice, SetupEdgeOf(program, searchWindow));
}

inline bool WriteProgramSetup(Program& program, QString* error = nullptr)
{
    return WriteSetup(program.setupLines, program.settings, program.clock, error);
}

inline void InterpretProgramSetup(Program& program, SearchWindowOpener& searchWindow)
{
    InterpretSetup(program.setupLines, program.settings, program.dataDriveChoice, SetupEdgeOf(program, searchWindow));
}
