// Pictures of Vellumo's converter window and of Mutaflux while they convert,
// taken from a virtual display (ctest runs this under Xvfb) into the test
// output folder "converter". The processes are scripted so the bars stand
// still at known places.
// Clicks go through the window system, where a modal dialog blocks them.
#define QTEST_QPA_MOUSE_HANDLING
#include "fakerunner.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/ui/frmConvert.h"
#include "media/waitlist.h"
#include "settledgrab.h"
#include "shell/appstate.h"
#include "shell/messages.h"
#include "testutil.h"
#include "windowaudit.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vellumo::media;
using vellumo::testing::FakeRunner;

namespace {

void save(QWidget* window, const QString& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect area = window->frameGeometry();
    const QImage shot = vellumo::testing::SettledGrab(window, area);
    const QString path = vellumo::testing::outputDir(QStringLiteral("converter")) + u'/' + name;
    ASSERT_TRUE(shot.save(path)) << qPrintable(path);
    QImage check(path);
    ASSERT_EQ(check.size(), area.size());
}

QString makeFile(const QTemporaryDir& dir, const QString& name) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write("source");
    return f.fileName();
}

// Runs the started processes' progress to the given seconds of 10.
void progress(ConverterPanel& w, FakeRunner& runner, const std::vector<int>& seconds) {
    ASSERT_TRUE(runner.waitRunning(seconds.size()));
    for (size_t i = 0; i < seconds.size(); ++i)
        runner.running()[i]->writeProgress(QStringLiteral("out_time_us=%1\nspeed=1x\nprogress=continue\n")
                                               .arg(seconds[i] * 1000000)
                                               .toUtf8());
    for (int i = 0; i < 3; ++i)
        w.engine().PollProgress();
}

TEST(Screenshots, ConverterWindowAndMutafluxConverting) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    QTemporaryDir dir;

    {
        const QString request = makeFile(dir, "Présentation du château.mp4") + "|webm,ogv";
        AddToWaitList(request);
        auto runner = std::make_shared<FakeRunner>();
        runner->probeReport = "[STREAM]\nindex=0\ncodec_long_name=H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10\n"
                              "width=640\nheight=360\ndisplay_aspect_ratio=16:9\n[/STREAM]\n[FORMAT]\n"
                              "duration=10.000000\nsize=1048576\n[/FORMAT]\n";
        auto* w = new Pr_MediaConvert(runner);
        w->Form_Load(request, QRect(500, 40, 500, 600));
        w->show();
        w->startButton()->click();
        progress(*w, *runner, {4, 7});
        save(w, QStringLiteral("pr_mediaconvert.png"));
        // The requested rows' bold captions fit beside their bars.
        EXPECT_EQ(vellumo::testing::WindowFaults(w).join(u'\n'), QString());
        w->close();
        QString done = request;
        RemoveFromWaitList(done);
    }
    {
        const QString path = dir.filePath("Vellumo.ini");
        ConversionWaitList queue(path);
        queue.add(makeFile(dir, "chanson d'été.mp3") + "|ogg,wav");
        queue.add(makeFile(dir, "clip.mp4") + "|webm,ogv");
        queue.add(makeFile(dir, "film.flv") + "|webm,mp4,ogv");
        auto runner = std::make_shared<FakeRunner>();
        frmConvert mutaflux(runner, path);
        mutaflux.show();
        ASSERT_TRUE(mutaflux.Form_Load());
        messages.answers = {vellumo::shell::AnswerYes};
        mutaflux.startButton()->click();
        progress(mutaflux, *runner, {6});
        save(&mutaflux, QStringLiteral("mutaflux_converting.png"));
        EXPECT_EQ(vellumo::testing::WindowFaults(&mutaflux).join(u'\n'), QString());
        mutaflux.listingButton()->click();
        save(&mutaflux, QStringLiteral("mutaflux_listing.png"));
    }
}

// The placement editor and the media object dialog are modal and open the
// converter window for the media just chosen: the window takes clicks while
// the dialog stays open.
TEST(Screenshots, ConverterWindowTakesInputBesideTheModalDialogThatOpenedIt) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    vellumo::shell::ScriptedMessages messages;
    vellumo::shell::ScopedMessageService service(&messages);
    QTemporaryDir dir;
    QWidget module;
    module.setGeometry(40, 40, 500, 400);
    module.show();
    QDialog dialog(&module);
    dialog.resize(300, 200);
    int clicks = -1;
    QTimer::singleShot(0, &dialog, [&] {
        vellumo::shell::appState().ConversionRequest = makeFile(dir, "clip.mp4") + "|webm";
        Pr_MediaConvert* w = ShowConverterWindow(&dialog, 2);
        if (w && QTest::qWaitForWindowExposed(w)) {
            clicks = 0;
            QObject::connect(w->startButton(), &QPushButton::clicked, w, [&] { ++clicks; });
            QTest::mouseClick(w->startButton(), Qt::LeftButton);
            (void)QTest::qWaitFor([&] { return clicks > 0; }, 3000);
            save(w, QStringLiteral("converter-beside-modal-dialog.png"));
            w->close();
        }
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(clicks, 1) << "the converter window took no click while the dialog was open";
}

} // namespace
