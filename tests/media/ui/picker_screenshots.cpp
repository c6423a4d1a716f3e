// Pictures of the media picker playing a generated video and of the format
// check with missing files, taken from a virtual display (ctest runs this
// under Xvfb, since video is only drawn on a real display) into the test
// output folder "media". Playback uses a null sound sink of the test's own.
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "mediafixtures.h"
#include "namingmedia.h"
#include "nullsink.h"
#include "settledgrab.h"
#include "shell/messages.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::media;

namespace {

// The window as the screen shows it, saved and read back from the file.
QImage save(QWidget* window, const QString& name) {
    const QImage shot = vellumo::testing::SettledGrab(window);
    const QString path = vellumo::testing::outputDir(QStringLiteral("media")) + u'/' + name;
    EXPECT_TRUE(shot.save(path)) << qPrintable(path);
    return QImage(path);
}

// Distinct colours inside a part of a picture.
int Colours(const QImage& image, const QRect& part) {
    QSet<QRgb> colours;
    for (int y = part.top(); y <= part.bottom(); y += 2)
        for (int x = part.left(); x <= part.right(); x += 2)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Share of the panel's own pixels that the screen shows where it stands.
double ShownShare(QWidget* panel) {
    const QImage drawn = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = panel->mapToGlobal(QPoint(0, 0));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, at.x(), at.y(), panel->width(), panel->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != drawn.size()) return 0;
    int same = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y), b = screen.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) <
                24)
                ++same;
        }
    return double(same) / (drawn.width() * drawn.height());
}

// What each test here plays in: a virtual display, a null sound sink, the
// messages scripted, and an 8 s test video in a folder of its own.
struct VideoScene {
    vellumo::testing::NullAudioSink sink;
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
    QTemporaryDir dir;
    QString clip;

    // "" when the scene is ready, else why not.
    QString start(const char* clipName) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return QStringLiteral("not on a display");
        if (const QString why = sink.start(); !why.isEmpty()) return why;
        clip = dir.filePath(QString::fromUtf8(clipName));
        if (!QDir().mkpath(QFileInfo(clip).path())) return QStringLiteral("cannot make the clip's folder");
        return vellumo::testing::MakeClip(clip, 8, QStringLiteral("320x240"));
    }
};

QToolButton* Button(QWidget* window, const QString& text) {
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

} // namespace

TEST(Screenshots, PickerPlayingAVideoAndTheFormatCheck) {
    VideoScene scene;
    // A path longer than the status strip: it is shortened in its middle,
    // the file's name at its end stays in sight.
    ASSERT_EQ(scene.start("Sorties de l'année scolaire/Classe de découverte au bord de la mer en juin/"
                          "Visite du château.mp4"),
              QString());
    const QTemporaryDir& dir = scene.dir;
    const QString& clip = scene.clip;

    Pr_MediaFile picker(AttachRequest{3, {}, {}, dir.filePath("cours"), {}, {}}, MakeQtPlayer(nullptr));
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_TRUE(picker.loadFile(clip));
    // A busy machine drops late frames while the clock runs on: what is waited
    // for is both some time played and some frames drawn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return picker.player().position() > 1500 && picker.player().framesShown() > 10; }, 60000))
        << qPrintable(picker.player().errorText()) << " at " << picker.player().position() << " ms, "
        << picker.player().framesShown() << " frames";
    // The test picture's bars and counter reach the screen, not a black area.
    QWidget* video = picker.player().widget();
    const QRect area(video->mapTo(&picker, QPoint(0, 0)) +
                         (picker.geometry().topLeft() - picker.frameGeometry().topLeft()),
                     video->size());
    QImage shot;
    QTest::qWaitFor(
        [&] {
            shot = save(&picker, QStringLiteral("picker-playing-video.png"));
            return !shot.isNull() && Colours(shot, area.intersected(shot.rect())) > 6;
        },
        30000);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(Colours(shot, area.intersected(shot.rect())), 6);
    EXPECT_GT(picker.player().framesShown(), 10);

    Pr_MediaInfo info(QStringLiteral("chant.mp3"), dir.filePath("cours"), {QStringLiteral("mp3")});
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    EXPECT_TRUE(QTest::qWaitFor([&] { return info.missingFrame()->isVisible(); }));
    const QImage check = save(&info, QStringLiteral("format-check-missing-files.png"));
    EXPECT_EQ(check.size(), info.frameGeometry().size());

    // A video copied now whose webm lay in media already: told apart.
    Pr_MediaInfo there(QStringLiteral("film.mp4"), dir.filePath("cours"), {QStringLiteral("mp4")}, nullptr,
                       {}, {}, {QStringLiteral("webm"), QStringLiteral("mp4")});
    there.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&there));
    EXPECT_TRUE(QTest::qWaitFor([&] { return there.presentFrame()->isVisible(); }));
    const QImage present = save(&there, QStringLiteral("format-check-already-there.png"));
    EXPECT_EQ(present.size(), there.frameGeometry().size());
}

// A "sound" that is a playlist behind an ID3 tag, naming another file: the
// player is handed nothing, and says why in its area.
TEST(Screenshots, PickerRefusesAPlaylistNamedAsASound) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("cours/media")));
    const QString sound = dir.filePath("liste.mp3");
    ASSERT_TRUE(vellumo::testing::writeBytes(
        sound,
        vellumo::testing::BehindId3Tag(vellumo::testing::HlsPlaylist("file://" + dir.filePath("autre.ts")))));
    Pr_MediaFile picker(AttachRequest{3, {}, {}, dir.filePath("cours"), {}, {}}, MakeQtPlayer(nullptr));
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_TRUE(picker.loadFile(sound));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.player().settled(); }, 60000));
    EXPECT_TRUE(picker.player().errorText().startsWith(
        QStringLiteral("Le fichier n'est pas lu\u00A0: ce n'est pas un fichier audio ou vidéo que le lecteur "
                       "accepte")))
        << qPrintable(picker.player().errorText());
    save(&picker, QStringLiteral("picker-refused-playlist.png"));
}

// The "Fichier" panel and the about panel lie over the player, whose video
// has a native window of its own: the screen must show the panels, with an
// empty player and while a video plays.
TEST(Screenshots, FileAndAboutPanelsShowAboveTheVideo) {
    VideoScene scene;
    ASSERT_EQ(scene.start("visite.mp4"), QString());
    const QTemporaryDir& dir = scene.dir;
    const QString& clip = scene.clip;

    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "empty");
        Pr_MediaFile picker(AttachRequest{3, {}, {}, dir.filePath("cours"), {}, {}}, MakeQtPlayer(nullptr));
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        if (playing) {
            ASSERT_TRUE(picker.loadFile(clip));
            ASSERT_TRUE(QTest::qWaitFor([&] { return picker.player().position() > 500; }, 30000));
        }
        QToolButton* fichier = Button(&picker, QStringLiteral("Fichier"));
        ASSERT_NE(fichier, nullptr);
        QTest::mouseClick(fichier, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker.menuPanel()->isVisible(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ShownShare(picker.menuPanel()) > 0.9; }, 5000))
            << "the screen shows " << ShownShare(picker.menuPanel()) << " of the file panel";
        save(&picker, playing ? QStringLiteral("picker-file-panel-playing.png")
                              : QStringLiteral("picker-file-panel.png"));

        // The about panel hides itself after a while: it is asked again
        // until the screen has been seen showing it.
        QToolButton* icon = picker.findChildren<QToolButton*>().first();
        bool shown = false;
        for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
            QTest::mouseClick(icon, Qt::LeftButton);
            shown = QTest::qWaitFor(
                [&] { return picker.aboutPanel()->isVisible() && ShownShare(picker.aboutPanel()) > 0.9; },
                1500);
        }
        EXPECT_TRUE(shown) << "the about panel never reached the screen";
        if (shown && !playing) save(&picker, QStringLiteral("picker-about-panel.png"));
    }
}
