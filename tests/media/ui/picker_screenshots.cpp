// Pictures of the media picker playing a generated video and of the format
// check with missing files, taken from a virtual display (ctest runs this
// under Xvfb, since video is only drawn on a real display) into the test
// output folder "media". Playback uses a null sound sink of the test's own.
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/Pr_MediaInfo.h"
#include "mediafixtures.h"
#include "nullsink.h"
#include "shell/messages.h"
#include "testutil.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vellumo;
using namespace vellumo::media;

namespace {

// The window as the screen shows it, saved and read back from the file.
QImage save(QWidget* window, const QString& name) {
    const QRect area = window->frameGeometry();
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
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

} // namespace

TEST(Screenshots, PickerPlayingAVideoAndTheFormatCheck) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    vellumo::testing::NullAudioSink sink;
    ASSERT_EQ(sink.start(), QString());
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service(&messages);
    QTemporaryDir dir;
    const QString clip = dir.filePath("Visite du château.mp4");
    ASSERT_EQ(vellumo::testing::MakeClip(clip, 8, QStringLiteral("320x240")), QString());

    Pr_MediaFile picker(AttachRequest{3, {}, {}, dir.filePath("cours"), {}, {}}, MakeQtPlayer(nullptr));
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_TRUE(picker.loadFile(clip));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.player().position() > 1500; }, 30000))
        << qPrintable(picker.player().errorText());
    QTest::qWait(200);
    const QImage shot = save(&picker, QStringLiteral("picker-playing-video.png"));
    ASSERT_FALSE(shot.isNull());
    // The test picture's bars and counter reach the screen, not a black area.
    QWidget* video = picker.player().widget();
    const QRect area(video->mapTo(&picker, QPoint(0, 0)) +
                         (picker.geometry().topLeft() - picker.frameGeometry().topLeft()),
                     video->size());
    EXPECT_GT(Colours(shot, area.intersected(shot.rect())), 6);
    EXPECT_GT(picker.player().framesShown(), 10);

    Pr_MediaInfo info(QStringLiteral("chant.mp3"), dir.filePath("cours"), {QStringLiteral("mp3")});
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    QTest::qWait(300);
    EXPECT_TRUE(info.missingFrame()->isVisible());
    const QImage check = save(&info, QStringLiteral("format-check-missing-files.png"));
    EXPECT_EQ(check.size(), info.frameGeometry().size());
}
