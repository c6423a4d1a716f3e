// Real playback through the picker's Qt Multimedia player: an mp3 and an
// mp4 made by ffmpeg play on a null sound sink of the test's own; the
// position must advance and the video must deliver frames.

#include "media/ui/mediaplayer.h"
#include "mediafixtures.h"
#include "nullsink.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::testing;

namespace {

// Runs the event loop until done() or the time is up.
template <typename F> bool WaitFor(F done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace

TEST(RealPlayback, GeneratedMp3AndMp4Play) {
    NullAudioSink sink;
    const QString why = sink.start();
    // Set-up installs the sink's server, so a machine without a sound device
    // still plays; without either, playback cannot be checked: a failure.
    ASSERT_TRUE(why.isEmpty() || !QMediaDevices::audioOutputs().isEmpty()) << qPrintable(why);

    QTemporaryDir dir;
    const QString mp3 = dir.filePath("ton.mp3"), mp4 = dir.filePath("clip.mp4");
    ASSERT_EQ(MakeTone(mp3, 6), QString());
    ASSERT_EQ(MakeClip(mp4, 6), QString());
    const struct {
        QString file;
        bool video;
    } cases[] = {{mp3, false}, {mp4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.file));
        QWidget host; // outlives the player, like the picker
        host.resize(320, 240);
        std::unique_ptr<media::MediaPlayerView> player = media::MakeQtPlayer(&host);
        player->widget()->resize(320, 240);
        host.show();
        player->load(c.file);
        player->play();
        // A second of the file played: the clock runs, not only the start.
        EXPECT_TRUE(
            WaitFor([&] { return player->position() >= 1000 || !player->errorText().isEmpty(); }, 30000))
            << "position " << player->position();
        EXPECT_EQ(player->errorText(), QString());
        if (c.video)
            EXPECT_GE(player->framesShown(), 5);
        else
            EXPECT_EQ(player->framesShown(), 0);
        player->stop();
    }
}
