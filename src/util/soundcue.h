#pragma once

struct ProgramSettings;
class SoundPlayer;

enum class Cue { Done = 1, Alert = 2 };

// Starts the cue's wave file and returns at once; silent when no file is found.
void PlayCue(int kind, const ProgramSettings& settings, SoundPlayer& player);
inline void PlayCue(Cue cue, const ProgramSettings& settings, SoundPlayer& player)
{
    PlayCue(static_cast<int>(cue), settings, player);
}
