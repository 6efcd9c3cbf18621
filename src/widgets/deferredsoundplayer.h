#pragma once

#include "platform/soundplayer.h"

#include <memory>

// The program's sound player. The sound back end (Qt Multimedia with its audio libraries, a module of its
// own) is loaded by start(), which the program calls once its window is up, or by the first cue, which is
// then played as soon as the back end is there: starting the program does not wait for audio.
class DeferredSoundPlayer : public SoundPlayer {
public:
    DeferredSoundPlayer();
    ~DeferredSoundPlayer() override;
    void play(const QString& hostPath) override;
    // Loads the back end now; true when there is one. Silent, as a missing audio device is, without it.
    bool start();

private:
    bool m_tried = false;
    std::unique_ptr<SoundPlayer> m_backEnd;
};
