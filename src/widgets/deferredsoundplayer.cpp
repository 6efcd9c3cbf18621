#include "widgets/deferredsoundplayer.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace {

// The module beside the program, where it is installed, and where the build made it.
QStringList moduleCandidates()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir + QStringLiteral("/bendario_sound"), dir + QStringLiteral("/../lib/bendario/bendario_sound"),
        QStringLiteral(BENDARIO_SOUND_INSTALLED), QStringLiteral(BENDARIO_SOUND_BUILT)};
}

} // namespace

DeferredSoundPlayer::DeferredSoundPlayer() = default;
DeferredSoundPlayer::~DeferredSoundPlayer() = default;

bool DeferredSoundPlayer::start()
{
    if (m_tried)
        return m_backEnd != nullptr;
    m_tried = true;
    for (const QString& candidate : moduleCandidates()) {
        QLibrary module(candidate);
        using Make = SoundPlayer* (*)();
        // Never unloaded: the player's code lives in it.
        if (auto make = reinterpret_cast<Make>(module.resolve("bendario_make_sound_player"))) {
            m_backEnd.reset(make());
            return true;
        }
    }
    return false;
}

void DeferredSoundPlayer::play(const QString& hostPath)
{
    if (start())
        m_backEnd->play(hostPath);
}
