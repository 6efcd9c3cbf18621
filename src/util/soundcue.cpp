#include "util/soundcue.h"

#include "platform/hostpaths.h"
#include "platform/soundplayer.h"
#include "util/files.h"
#include "util/text.h"

void PlayCue(int kind, const CueFiles& files, SoundPlayer& player)
{
    QString file;
    if (kind == 1) {
        file = QStringLiteral("C:\\windows\\media\\tada.wav");
        if (!IsBlank(files.done) && FileExists(files.done))
            file = files.done;
    } else if (kind == 2) {
        file = QStringLiteral("C:\\windows\\media\\music~16.wav");
        if (!FileExists(file))
            file = QStringLiteral("C:\\windows\\media\\ir_begin.wav");
        if (!IsBlank(files.alert) && FileExists(files.alert))
            file = files.alert;
        if (!FileExists(file))
            file = QStringLiteral("C:\\windows\\media\\Windows XP Error.wav");
    }
    if (file.isEmpty())
        return;
    if (!FileExists(file)) {
        const QString other = ReplaceAll(file, QStringLiteral("\\windows\\"), QStringLiteral("\\winnt\\"));
        if (FileExists(other))
            file = other;
    }
    if (FileExists(file))
        player.play(HostPaths::toHost(file));
}
