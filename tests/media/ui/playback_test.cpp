// Real playback through the picker's Qt Multimedia player: an mp3 and an
// mp4 made by ffmpeg play on a null sound sink of the test's own; the
// position must advance and the video must deliver frames. And what the
// player is handed at all: a file of each extension the program takes that
// names another file is refused before Qt Multimedia gets it.

#include "media/ui/mediaplayer.h"
#include "mediafixtures.h"
#include "namingmedia.h"
#include "nullsink.h"
#include "openwatch.h"
#include "testutil.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        QFile file(c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        player->load(file.handle());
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

// Each extension the program takes, given each kind of file that names the
// teacher's video (bare, and behind an ID3 tag for a player that takes the
// tag off first), and a real file of that extension made by ffmpeg: the
// player is handed only the real files, says why it refuses the others, and
// nothing in the process or the programs it starts opens her video.
TEST(PlayerCheck, FilesNamingAnotherAreRefusedInEveryExtension) {
    NullAudioSink sink;
    const QString why = sink.start();
    ASSERT_TRUE(why.isEmpty() || !QMediaDevices::audioOutputs().isEmpty()) << qPrintable(why);

    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("videos")));
    const QString hers = dir.filePath("videos/cours.mp4");
    ASSERT_EQ(MakeClip(hers), QString());
    const QString url = QStringLiteral("file://") + hers;
    const struct {
        const char* name;
        QByteArray bytes; // empty: a real file made by ffmpeg
    } kinds[] = {
        {"hls", HlsPlaylist(url)},
        {"hls-id3", BehindId3Tag(HlsPlaylist(url))},
        {"dash", DashManifest(url)},
        {"dash-id3", BehindId3Tag(DashManifest(url))},
        {"ffconcat", ConcatList(url)},
        {"ffconcat-id3", BehindId3Tag(ConcatList(url))},
        {"reference-movie", ReferenceMovie(url)},
        {"reference-movie-id3", BehindId3Tag(ReferenceMovie(url))},
        {"data-reference", MovieWithDataElsewhere(url)},
        {"data-reference-id3", BehindId3Tag(MovieWithDataElsewhere(url))},
        {"real", {}},
    };
    const QStringList sounds{QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("wav")};
    const QStringList videos{QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("ogv"),
                             QStringLiteral("flv")};

    QWidget host;
    std::unique_ptr<media::MediaPlayerView> player = media::MakeQtPlayer(&host);
    for (const QString& extension : sounds + videos) {
        for (const auto& kind : kinds) {
            const QString file = dir.filePath(QLatin1String(kind.name) + u'.' + extension);
            SCOPED_TRACE(qPrintable(file));
            if (!kind.bytes.isEmpty())
                ASSERT_TRUE(writeBytes(file, kind.bytes));
            else
                ASSERT_EQ(sounds.contains(extension) ? MakeTone(file) : MakeFilm(file), QString());
            OpenWatch watch(hers);
            ASSERT_TRUE(watch.watching());
            QFile opened(file);
            ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
            player->load(opened.handle());
            ASSERT_TRUE(WaitFor([&] { return player->settled(); }, 60000));
            if (kind.bytes.isEmpty())
                EXPECT_EQ(player->errorText(), QString());
            else
                EXPECT_TRUE(player->errorText().startsWith(
                    QStringLiteral("Le fichier n'est pas lu\u00A0: ce n'est pas un fichier audio ou vidéo")))
                    << qPrintable(player->errorText());
            EXPECT_FALSE(watch.opened());
        }
    }
}

// The player reads the open file it is given, never a name: a file whose
// name leads to a playlist naming her video by the time it is checked and
// played still plays, and her video is never opened. A pipe given to it is
// refused at once, unread: nothing waits for a writer.
TEST(PlayerCheck, ReadsTheOpenFileGivenAndNeverWaitsOnAPipe) {
    NullAudioSink sink;
    const QString why = sink.start();
    ASSERT_TRUE(why.isEmpty() || !QMediaDevices::audioOutputs().isEmpty()) << qPrintable(why);

    QTemporaryDir dir;
    const QString hers = dir.filePath("cours.mp4");
    ASSERT_EQ(MakeClip(hers), QString());
    const QString sound = dir.filePath("ton.mp3");
    ASSERT_EQ(MakeTone(sound), QString());
    QFile chosen(sound);
    ASSERT_TRUE(chosen.open(QIODevice::ReadOnly));
    ASSERT_TRUE(
        writeBytes(dir.filePath("liste"), BehindId3Tag(HlsPlaylist(QStringLiteral("file://") + hers))));
    // Its name now leads to the playlist.
    ASSERT_EQ(
        ::rename(QFile::encodeName(dir.filePath("liste")).constData(), QFile::encodeName(sound).constData()),
        0);

    QWidget host;
    std::unique_ptr<media::MediaPlayerView> player = media::MakeQtPlayer(&host);
    OpenWatch watch(hers);
    ASSERT_TRUE(watch.watching());
    player->load(chosen.handle());
    chosen.close(); // the player holds its own
    ASSERT_TRUE(WaitFor([&] { return player->settled(); }, 60000));
    EXPECT_EQ(player->errorText(), QString());
    EXPECT_FALSE(watch.opened());

    const QString pipe = dir.filePath("tube.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    player->load(fd);
    ::close(fd);
    EXPECT_TRUE(player->settled());
    EXPECT_EQ(player->errorText(),
              QStringLiteral("Le fichier n'est pas lu\u00A0: ce n'est pas un fichier ordinaire."));
}
