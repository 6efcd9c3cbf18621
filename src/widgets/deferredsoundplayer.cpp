#include "widgets/deferredsoundplayer.h"

#include "widgets/modules.h"

DeferredSoundPlayer::DeferredSoundPlayer() = default;
DeferredSoundPlayer::~DeferredSoundPlayer() = default;

bool DeferredSoundPlayer::start()
{
    if (m_tried)
        return m_backEnd != nullptr;
    m_tried = true;
    using Make = SoundPlayer* (*)();
    if (auto make = reinterpret_cast<Make>(
            ResolveInModule(ModuleCandidates(QStringLiteral("bendario_sound")), "bendario_make_sound_player"))) {
        m_backEnd.reset(make());
        return true;
    }
    return false;
}

void DeferredSoundPlayer::play(const QString& hostPath)
{
    if (start())
        m_backEnd->play(hostPath);
}
