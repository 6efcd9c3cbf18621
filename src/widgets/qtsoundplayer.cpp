#include "widgets/qtsoundplayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer() = default;
QtSoundPlayer::~QtSoundPlayer() = default;

void QtSoundPlayer::play(const QString& hostPath)
{
    if (!QFileInfo(hostPath).isFile())
        return;
    // A new cue cuts off the one still playing, as the system's own sound call does.
    m_effect = std::make_unique<QSoundEffect>();
    m_effect->setSource(QUrl::fromLocalFile(hostPath));
    m_effect->play();
}

// The entry of the sound module, loaded by DeferredSoundPlayer.
extern "C" Q_DECL_EXPORT SoundPlayer* bendario_make_sound_player()
{
    return new QtSoundPlayer;
}
