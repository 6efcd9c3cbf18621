#pragma once

#include "platform/soundplayer.h"

#include <memory>

class QSoundEffect;

// Plays a wave file asynchronously through Qt Multimedia.
class QtSoundPlayer : public SoundPlayer {
public:
    QtSoundPlayer();
    ~QtSoundPlayer() override;
    void play(const QString& hostPath) override;

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
