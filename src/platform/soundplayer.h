#pragma once

#include <QString>

// Starts a wave file and returns at once; silent where the file or an audio device is missing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& hostPath) = 0;
};

class SilentSoundPlayer : public SoundPlayer {
public:
    void play(const QString&) override { }
};
