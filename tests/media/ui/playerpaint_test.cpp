// The player paints its whole window from its first opening: the window
// behind it never shows through its middle. Ten first openings over a
// window of a colour the player never draws, on a display server of the
// test's own with a window manager, as the program runs; each is saved to
// build/test-output/media.
#include "media/ui/Pr_MediaFile.h"
#include "media/ui/mediaplayer.h"
#include "shell/messages.h"
#include "sounds.h"
#include "testutil.h"
#include "virtualdisplay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vellumo;

namespace {

const QColor kBehind(255, 0, 255);

// Pixels of the part of the screen that still show the window behind.
int BehindShowing(const QImage& shot) {
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if (qRed(row[x]) > 200 && qGreen(row[x]) < 60 && qBlue(row[x]) > 200) ++count;
    }
    return count;
}

} // namespace

TEST(PlayerFirstPaint, TheWindowBehindNeverShowsThroughThePlayer) {
    if (!vellumo::testing::OnDisplayServer()) {
        vellumo::testing::RunOnVirtualDisplay(
            QStringLiteral("PlayerFirstPaint.TheWindowBehindNeverShowsThroughThePlayer"),
            QStringLiteral("media"), true);
        return;
    }
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("chant.mp3"));
    ASSERT_EQ(vellumo::testing::MakeTone(sound, 8), QString());
    shell::ScriptedMessages messages;
    const shell::ScopedMessageService service(&messages);
    QWidget behind;
    QPalette colours = behind.palette();
    colours.setColor(QPalette::Window, kBehind);
    behind.setPalette(colours);
    behind.setAutoFillBackground(true);
    behind.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(100, 100, -100, -100));
    behind.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&behind));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QPoint middle = behind.mapToGlobal(behind.rect().center());
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, middle.x(), middle.y(), 8, 8).toImage();
        return BehindShowing(shot) == 64;
    }));

    for (int opening = 1; opening <= 10; ++opening) {
        SCOPED_TRACE(opening);
        media::Pr_MediaFile player(media::AttachRequest{3, {}, {}, QString(), {}, {}},
                                   media::MakeQtPlayer(nullptr), &behind);
        if (opening % 2 == 0) ASSERT_TRUE(player.loadFile(sound));
        player.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
        const QRect area = player.frameGeometry();
        // Waited for: the screen without the window behind. A part the
        // player never paints keeps showing it, whatever the wait.
        QImage shot;
        QTest::qWaitFor(
            [&] {
                shot = QGuiApplication::primaryScreen()
                           ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
                return BehindShowing(shot) == 0;
            },
            10000);
        const QString path = vellumo::testing::outputDir(QStringLiteral("media")) +
                             QStringLiteral("/player-opening-%1.png").arg(opening);
        EXPECT_TRUE(shot.save(path)) << qPrintable(path);
        const QImage saved(path);
        ASSERT_EQ(saved.size(), area.size());
        EXPECT_EQ(BehindShowing(saved.convertToFormat(QImage::Format_RGB32)), 0) << qPrintable(path);
        player.close();
    }
}
