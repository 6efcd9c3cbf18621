// The sound back end is a module loaded on demand: a program that cannot find it would play no cue at all.
#include "widgets/deferredsoundplayer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DeferredSoundPlayer, ACueBeforeTheStartLoadsTheBackEnd)
{
    QTemporaryDir dir;
    DeferredSoundPlayer early;
    // No wave file: the back end is loaded for the cue, which it then skips, as for any missing file.
    early.play(dir.filePath(QStringLiteral("missing.wav")));
    EXPECT_TRUE(early.start()) << "the sound module was not found";

    DeferredSoundPlayer later;
    EXPECT_TRUE(later.start());
    EXPECT_TRUE(later.start()) << "a second start keeps the back end";
}

} // namespace
