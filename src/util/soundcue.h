#pragma once

#include <QString>

class SoundPlayer;

// The wave files the setup sheet names for the two cues; blank for the system's own.
struct CueFiles {
    QString done;
    QString alert;
};

enum class Cue { Done = 1, Alert = 2 };

// Starts the cue's wave file and returns at once; silent when no file is found.
void PlayCue(int kind, const CueFiles& files, SoundPlayer& player);
inline void PlayCue(Cue cue, const CueFiles& files, SoundPlayer& player)
{
    PlayCue(static_cast<int>(cue), files, player);
}
