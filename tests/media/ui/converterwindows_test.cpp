// The converter windows of Vellumo and Mutaflux, offscreen, with a scripted
// process runner (and once with the real ffmpeg).
#include "fakerunner.h"
#include "media/convertcommand.h"
#include "media/presence.h"
#include "media/ui/Pr_MediaConvert.h"
#include "media/ui/frmConvert.h"
#include "media/waitlist.h"
#include "mediafixtures.h"
#include "shell/appstate.h"
#include "shell/heldfolder.h"
#include "shell/messages.h"
#include "shell/paths.h"
#include "shell/quitguard.h"
#include "testutil.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vellumo::media;
using vellumo::shell::appState;
using vellumo::shell::ScopedMessageService;
using vellumo::shell::ScriptedMessages;
using vellumo::testing::FakeProcess;
using vellumo::testing::FakeRunner;
using vellumo::testing::writeBytes;

namespace {

// Writes six bytes that are no real media and returns the full path. That is enough for tests that
// convert nothing or use a FakeRunner; the tests that give frmConvert an empty runner need a
// playable file and call MakeTone instead.
QString makeFile(const QTemporaryDir& dir, const QString& name) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write("source");
    return f.fileName();
}

// Compared as a whole, so one EXPECT_EQ checks the three buttons together. The braces in the tests
// read start, cancel, terminate: {true, true, false} is a window ready to start, with nothing to
// terminate yet.
struct ButtonStates {
    bool start, cancel, terminate;
    bool operator==(const ButtonStates&) const = default;
};
ButtonStates states(const ConverterPanel& w) {
    return {w.startButton()->isEnabled(), w.cancelButton()->isEnabled(), w.terminateButton()->isEnabled()};
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ButtonStates. Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const ButtonStates& s, std::ostream* os) {
    *os << "{start " << s.start << ", cancel " << s.cancel << ", terminate " << s.terminate << "}";
}

class ConverterWindows : public ::testing::Test {
protected:
    // The wait list, the request and the busy flag outlive a single test, so what an earlier one
    // left is cleared. The settings file must go before LoadWaitList, or the old rows would be
    // read back into the main list. One test below also calls this by hand between its cases.
    void SetUp() override {
        QFile::remove(ConversionWaitList().settingsPath());
        LoadWaitList();
        appState().ConversionRequest.clear();
        appState().ConverterBusy = false;
    }
    QTemporaryDir dir;
    ScriptedMessages messages;
    // Declared after messages because it takes its address. Members are destroyed in reverse
    // order, so the service is gone before the object it points to.
    ScopedMessageService service{&messages};
};

TEST_F(ConverterWindows, ConvertCommandDecision) {
    const QRect module(0, 0, 800, 600);
    {
        // The inner block limits the life of the lock. Once it is released at the closing brace,
        // the next refusals come from the busy flag and the empty list rather than from a running
        // program.
        PresenceLock mutaflux(ConverterProgramLockPath());
        ASSERT_TRUE(mutaflux.acquire());
        EXPECT_FALSE(ConvertWaitingMediaDecision(1, module));
    }
    // Set by hand, with no converter window in existence: the decision relies on the flag alone
    // for its second refusal.
    appState().ConverterBusy = true;
    EXPECT_FALSE(ConvertWaitingMediaDecision(1, module));
    appState().ConverterBusy = false;
    EXPECT_FALSE(ConvertWaitingMediaDecision(1, module));
    // A separate list object on the default settings file, not MainWaitList(), which SetUp loaded
    // while the file was missing. The accepted call further down shows that the decision sees rows
    // added through another object.
    ConversionWaitList vellumo;
    vellumo.add(makeFile(dir, "x.mp4") + "|flac");
    EXPECT_FALSE(ConvertWaitingMediaDecision(1, module)); // nothing convertible waits
    const QString request = makeFile(dir, "a.mp3") + "|ogg";
    vellumo.add(request);
    // The list now holds two rows, and the flac one comes first. The request handed over must be
    // the second, so a row that cannot be converted is passed over rather than blocking those
    // after it.
    EXPECT_TRUE(ConvertWaitingMediaDecision(2, module));
    EXPECT_EQ(appState().ConversionRequest, request);
    EXPECT_EQ(appState().ActiveModule, 2);

    const QStringList prompts{
        "Opération impossible !\r\n\r\nLe module de conversion est en cours de fonctionnement.",
        "Opération impossible !\r\n\r\nUn fichier est en cours de conversion.",
        "Il n'y a pas de fichier en attente de conversion",
        "Il n'y a pas de fichier en attente de conversion"};
    // Four refusals and one acceptance give four messages, so the accepted call must have stayed
    // silent. It is an ASSERT because the loop below indexes the vector up to this size.
    ASSERT_EQ(messages.messages.size(), size_t(prompts.size()));
    for (int i = 0; i < prompts.size(); ++i) {
        EXPECT_EQ(messages.messages[i].prompt, prompts[i]);
        EXPECT_EQ(messages.messages[i].title, QStringLiteral("Vellumo"));
    }

    // Mutaflux started after the command looked: the window does not stay.
    {
        PresenceLock mutaflux(ConverterProgramLockPath());
        ASSERT_TRUE(mutaflux.acquire());
        // ConversionRequest still holds the a.mp3 request accepted above, so this nullptr comes
        // from the lock and not from a lack of work. The refused window must also leave neither
        // the busy flag nor its own presence behind.
        EXPECT_EQ(ShowConverterWindow(nullptr, 2), nullptr);
        EXPECT_EQ(messages.messages.back().prompt, prompts[0]);
        EXPECT_FALSE(appState().ConverterBusy);
        EXPECT_FALSE(IsConverterWindowOpen());
    }

    // A leftover request never opens the window.
    appState().ConversionRequest = QStringLiteral("*");
    // The program lock is free again, so the request "*" is the one reason left to refuse. It must
    // be cleared as well, or it would be found again at the next opening.
    EXPECT_EQ(ShowConverterWindow(nullptr, 1), nullptr);
    EXPECT_TRUE(appState().ConversionRequest.isEmpty());
}

TEST(ConverterPlacement, RightEdgeOnTheModulesAndInsideTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize own(470, 510);
    // First case: the module ends at 300 + 900 = 1200, and 1200 - 470 gives x = 730. Second: 10 +
    // 300 - 470 = -160, which is raised to 0. Third: x is 730 again, but 500 + 510 = 1010 passes
    // the screen height of 800, so y becomes 800 - 510 = 290.
    const struct {
        QRect module;
        QPoint at;
    } cases[] = {
        {{300, 100, 900, 600}, {730, 100}}, // right edges level
        {{10, 50, 300, 200}, {0, 50}},      // a small dialog at the left edge
        {{900, 500, 300, 200}, {730, 290}}, // low on the screen: lifted
    };
    // QRect::right() returns left + width - 1, hence the + 1 in the expected point. With an empty
    // screen rectangle nothing is clamped, so the second case then expects x = -160.
    for (const auto& c : cases) {
        EXPECT_EQ(ConverterWindowPlacement(c.module, own, screen), c.at);
        // Without a screen, only the edges are levelled.
        EXPECT_EQ(ConverterWindowPlacement(c.module, own, {}),
                  QPoint(c.module.right() + 1 - own.width(), c.module.top()));
    }
}

TEST_F(ConverterWindows, ButtonStatesThroughARun) {
    const QString request = makeFile(dir, "clip.mp4") + "|webm,ogv";
    AddToWaitList(request);
    auto runner = std::make_shared<FakeRunner>();
    // The window deletes itself when terminated, and QPointer turns null at that moment, which the
    // end of the test checks. The runner is shared so that the test can still reach the processes
    // the window starts.
    QPointer<Pr_MediaConvert> w = new Pr_MediaConvert(runner);
    EXPECT_TRUE(IsConverterWindowOpen());
    EXPECT_TRUE(appState().ConverterBusy);
    EXPECT_TRUE(QFile::exists(vellumo::shell::GetTempFolder() + "/~convert.tmp"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vellumo - Convertisseur de média"));

    // Its right edge on the module window's, tops level (the module fits the
    // offscreen screen, so nothing moves it further).
    w->Form_Load(request, QRect(0, 40, 780, 500));
    EXPECT_EQ(w->pos(), QPoint(780 - w->frameGeometry().width(), 40));
    w->show();
    EXPECT_EQ(states(*w), (ButtonStates{true, true, false}));
    // Slots 3 and 4 belong to the two formats requested, as the progress checks below show: the
    // first running process moves slot 3 and the second moves slot 4. Slot 0 stands for a format
    // that was not requested and stays hidden.
    EXPECT_TRUE(w->percentLabel(4)->isVisibleTo(w));
    EXPECT_FALSE(w->percentLabel(0)->isVisibleTo(w));

    w->startButton()->click();
    ASSERT_TRUE(runner->waitRunning(2));
    EXPECT_TRUE(messages.messages.empty()); // one queued file: no question
    EXPECT_EQ(w->durationLabel()->text(), QStringLiteral("00:00:10"));
    EXPECT_EQ(states(*w), (ButtonStates{false, true, false}));

    // ffmpeg reports out_time_us in microseconds: 5000000 is 5 s of the 10 s shown as duration,
    // hence 50%. The engine is polled by hand, so the display can be checked without waiting. The
    // bar may be one pixel off because half an odd width is rounded.
    runner->running()[1]->writeProgress("out_time_us=5000000\nspeed=1x\nprogress=continue\n");
    for (int i = 0; i < 3; ++i)
        w->engine().PollProgress();
    EXPECT_EQ(w->percentLabel(4)->text(), QStringLiteral("50%"));
    EXPECT_NEAR(w->bar(4)->width(), w->fullBarWidth() / 2, 1);

    w->cancelButton()->click();
    // Cancelling leaves the request ready to start again and now also lets the window be
    // terminated, which was impossible before and during the run. Progress goes back to zero and
    // no process may remain.
    EXPECT_EQ(states(*w), (ButtonStates{true, true, true}));
    EXPECT_EQ(w->percentLabel(4)->text(), QStringLiteral("0%"));
    EXPECT_FALSE(w->bar(4)->isVisible());
    EXPECT_TRUE(runner->running().empty());

    // The restart starts at once: ffmpeg describes the file, no probe runs.
    w->startButton()->click();
    ASSERT_TRUE(runner->waitRunning(2));
    EXPECT_EQ(runner->probes, 1);
    // A module window closing cleans the temporary files meanwhile: the
    // conversion is still followed.
    vellumo::shell::CleanTempFiles({});
    // Now the first process reports: 8 s of 10 s gives 80% in slot 3. Since the temporary files
    // were just cleaned, this also proves that the progress file survived or is still reachable.
    runner->running()[0]->writeProgress("out_time_us=8000000\nspeed=1x\nprogress=continue\n");
    for (int i = 0; i < 3; ++i)
        w->engine().PollProgress();
    EXPECT_EQ(w->percentLabel(3)->text(), QStringLiteral("80%"));
    for (FakeProcess* p : runner->running())
        p->end(0);
    // The single queued request is finished and gone from the list, so there is nothing to start
    // or cancel and only terminating remains.
    EXPECT_EQ(states(*w), (ButtonStates{false, false, true}));
    EXPECT_TRUE(w->logText().endsWith("Conversion terminée"));
    EXPECT_EQ(MainWaitList().count(), 0);

    w->listingButton()->click();
    EXPECT_TRUE(w->listingFrame()->isVisible());
    EXPECT_EQ(w->listing()->count(), 0);

    w->terminateButton()->click();
    // The window is destroyed through a posted DeferredDelete event. No event loop runs here to
    // deliver it, so it is sent explicitly; without this the QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(appState().ConverterBusy);
    EXPECT_FALSE(IsConverterWindowOpen());
    EXPECT_FALSE(QFile::exists(vellumo::shell::GetTempFolder() + "/~convert.tmp"));
}

// Quitting Vellumo while its converter window converts a single file asks
// first; the conversion stops only when the closing window lets the program
// end too, and then the file stays in the wait list and no partial output is
// left.
TEST_F(ConverterWindows, QuittingDuringAConversionAsksAndKeepsTheRequest) {
    // windowCloses counts only after a Yes. In the "stay" case the closing window is not consulted
    // at all, which windowAsked checks with its expected 0.
    const struct {
        const char* name;
        int answer;
        bool windowCloses; // the closing window's own questions
        bool quits;
    } cases[] = {
        {"stay", vellumo::shell::AnswerNo, true, false},
        {"the closing window stays", vellumo::shell::AnswerYes, false, false},
        {"quit anyway", vellumo::shell::AnswerYes, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool quit = c.quits;
        // GoogleTest runs SetUp once for the whole test, so it is repeated here to give each case
        // an empty wait list and a cleared busy flag.
        SetUp();
        messages.messages.clear();
        const QString request = makeFile(dir, "clip.mp4") + "|webm";
        auto runner = std::make_shared<FakeRunner>();
        QPointer<Pr_MediaConvert> w = new Pr_MediaConvert(runner);
        w->Form_Load(request, QRect());
        w->show();
        EXPECT_TRUE(vellumo::shell::ConfirmQuit(QRect())); // nothing converts yet
        EXPECT_TRUE(messages.messages.empty());
        w->startButton()->click();
        ASSERT_TRUE(runner->waitRunning(1));
        // Quitting deletes the process: only what outlives it is read after.
        const QPointer<FakeProcess> ffmpeg = runner->running()[0];
        const QString partial = ffmpeg->outputArg();
        // Puts bytes at the path given to ffmpeg as its output, so there is something to find
        // afterwards: deleted when the program quits, still present when it stays.
        ASSERT_TRUE(writeBytes(partial, "half"));

        messages.answers = {c.answer};
        int windowAsked = 0;
        // The order matters: first the question to the user, then the closing window's own, and
        // the kill after both agree. Were ffmpeg stopped earlier, a window that refuses to close
        // would have lost its conversion. The kill count is read through the runner, which
        // outlives the process.
        EXPECT_EQ(vellumo::shell::ConfirmQuit(QRect(),
                                              [&] {
                                                  ++windowAsked;
                                                  // Its question comes while the file still converts.
                                                  EXPECT_EQ(*runner->ffmpegKills, 0);
                                                  return c.windowCloses;
                                              }),
                  quit);
        EXPECT_EQ(windowAsked, c.answer == vellumo::shell::AnswerYes ? 1 : 0);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(
            messages.messages[0].prompt,
            QStringLiteral("Un fichier est en cours de conversion.\r\n\r\nSi vous quittez maintenant, la "
                           "conversion est interrompue et le fichier reste dans la file d'attente.\r\n\r\n"
                           "Souhaitez-vous quitter quand même\u00A0?"));
        EXPECT_EQ(messages.messages[0].buttons, vellumo::shell::ButtonsYesNo);
        // Reads the list back from the settings file, so the row checks below tell what a later
        // start would find, not what happened to be in memory.
        LoadWaitList();
        if (quit) {
            EXPECT_EQ(*runner->ffmpegKills, 1);
            EXPECT_FALSE(QFile::exists(partial));
            EXPECT_EQ(MainWaitList().rows(), QStringList{request});
            EXPECT_FALSE(appState().ConverterBusy);
            // The window is gone: nothing more is asked.
            EXPECT_TRUE(vellumo::shell::ConfirmQuit(QRect()));
            EXPECT_EQ(messages.messages.size(), 1u);
        } else {
            EXPECT_EQ(*runner->ffmpegKills, 0);
            EXPECT_TRUE(w->engine().isConverting());
            EXPECT_TRUE(QFile::exists(partial));
            // Queued while it converts: a kill now would leave it waiting.
            EXPECT_EQ(MainWaitList().rows(), QStringList{request});
        }
        // If quitting has already destroyed the window, the QPointer is null and delete does
        // nothing. Otherwise the window goes here, still converting, before the next case opens
        // its own.
        delete w.data();
    }
}

TEST_F(ConverterWindows, MutafluxStartUpTable) {
    // A null QByteArray differs from an empty one here: a null ini means that no file is written,
    // and a null after means that the file is not read back. An empty message means that none is
    // expected.
    struct Case {
        const char* name;
        bool windowOpen;
        QByteArray ini; // null: no settings file
        bool runs;
        QString message;
        QByteArray after;
    };
    const QString busy = "Le module de conversion de VELLUMO est déjà en cours de fonctionnement.\r\n\r\n"
                         "Terminer le programme";
    const QString empty = "Il n'y a aucun fichier en attente de conversion.\r\n\r\nTerminer le programme";
    // In the last case WaitList=2 is enough to pass as a filled list, so Form_Load succeeds
    // without a message. The empty rows are then dropped: key 0 disappears and the count becomes
    // 0, yet no request is loaded.
    const std::vector<Case> cases = {
        {"converter window open", true, "[Conversion]\r\nWaitList=1\r\n0=/a.mp3|ogg\r\n", false, busy, {}},
        {"no settings file", false, {}, false, empty, {}},
        {"empty list", false, "[Conversion]\r\nWaitList=0\r\n", false, empty, {}},
        {"only empty rows",
         false,
         "[Conversion]\r\nWaitList=2\r\n0=\r\n1=\r\n",
         true,
         {},
         "[Conversion]\r\nWaitList=0\r\n1=\r\n"}, // keys above the count stay, unread
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath("Vellumo.ini");
        if (!c.ini.isNull()) {
            ASSERT_TRUE(writeBytes(path, c.ini)) << c.name;
        }
        PresenceLock window(ConverterWindowLockPath());
        if (c.windowOpen) {
            ASSERT_TRUE(window.acquire());
        }
        messages.messages.clear();
        frmConvert w(std::make_shared<FakeRunner>(), path);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("VellumoConvert - Convertisseur de média"));
        // The constructor already announces the program, before Form_Load decides anything. The
        // window is local to the loop body, so its destruction ends that presence, as the check
        // after the loop confirms.
        EXPECT_TRUE(IsConverterRunning()) << c.name;
        EXPECT_EQ(w.Form_Load(), c.runs) << c.name;
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(messages.messages.size(), 1u) << c.name;
            EXPECT_EQ(messages.messages[0].prompt, c.message) << c.name;
            EXPECT_EQ(messages.messages[0].title, QStringLiteral("VellumoConvert")) << c.name;
            EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconExclamation) << c.name;
        }
        if (!c.after.isNull()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            EXPECT_EQ(f.readAll(), c.after) << c.name;
        }
        if (c.message == empty) {
            EXPECT_EQ(states(w), (ButtonStates{false, false, true})) << c.name;
            for (int i = 0; i < kTargetCount; ++i)
                EXPECT_FALSE(w.percentLabel(i)->isVisibleTo(&w)) << c.name;
        }
        EXPECT_TRUE(w.engine().conversionRequest().isEmpty()) << c.name;
    }
    EXPECT_FALSE(IsConverterRunning());
}

// Mutaflux's refusals show on their own: its window is not on screen behind
// them; when it runs, the window shows.
TEST_F(ConverterWindows, MutafluxShowsItsWindowOnlyWhenItRuns) {
    // Records whether the window is visible at the very moment the message is asked. Looking after
    // Start() returns would miss a window that appeared behind the message and was hidden again.
    struct Watch : vellumo::shell::MessageService {
        QWidget* window = nullptr;
        int asked = 0;
        bool windowShown = false;
        int showMessage(const QString&, int, int, const QString&, const QRect&) override {
            ++asked;
            windowShown = window && window->isVisible();
            return vellumo::shell::AnswerOk;
        }
        QString showPrompt(const QString&, const QString&, const QString& text, const QRect&, bool) override {
            return text;
        }
    };
    const QString queued = "[Conversion]\r\nWaitList=1\r\n0=" + makeFile(dir, "un.mp3") + "|ogg\r\n";
    const struct {
        bool windowOpen, waiting, started;
    } cases[] = {{true, false, false}, {true, true, false}, {false, false, false}, {false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "window open " << c.windowOpen << ", waiting " << c.waiting);
        QTemporaryDir folder;
        const QString path = folder.filePath("Vellumo.ini");
        if (c.waiting) {
            ASSERT_TRUE(writeBytes(path, queued.toUtf8()));
        }
        PresenceLock window(ConverterWindowLockPath());
        if (c.windowOpen) {
            ASSERT_TRUE(window.acquire());
        }
        frmConvert w(std::make_shared<FakeRunner>(), path);
        Watch watch;
        watch.window = &w;
        // Hides the fixture member of the same name and takes the messages over for this pass. It
        // is declared after watch so that it is destroyed first and does not outlive the object it
        // points to.
        vellumo::shell::ScopedMessageService service(&watch);
        EXPECT_EQ(w.Start(), c.started);
        EXPECT_EQ(watch.asked, c.started ? 0 : 1);
        EXPECT_FALSE(watch.windowShown);
        EXPECT_EQ(w.isVisible(), c.started);
    }
}

// Vellumo queues a file while Mutaflux converts: Mutaflux's write-back keeps
// it, and the file Mutaflux finished does not come back when Vellumo, which
// loaded its list before, queues another.
TEST_F(ConverterWindows, MutafluxWriteBackKeepsWhatVellumoQueued) {
    const QString path = dir.filePath("Vellumo.ini");
    const QString r1 = makeFile(dir, "un.mp3") + "|ogg";
    const QString r2 = makeFile(dir, "deux.mp4") + "|webm";
    const QString r3 = makeFile(dir, "trois.mp3") + "|ogg";
    const QString r4 = makeFile(dir, "quatre.mp3") + "|ogg";
    ConversionWaitList vellumo(path);
    vellumo.add(r1);
    vellumo.add(r2);

    auto runner = std::make_shared<FakeRunner>();
    frmConvert mutaflux(runner, path);
    ASSERT_TRUE(mutaflux.Form_Load());
    EXPECT_EQ(mutaflux.engine().conversionRequest(), r1);
    // Two files wait, so starting asks about the automatic mode, as opposed to the single-file run
    // above; the answer has to be scripted before the click.
    messages.answers = {vellumo::shell::AnswerNo};
    mutaflux.startButton()->click();
    ASSERT_TRUE(runner->waitRunning(1));
    // Mutaflux loaded r1 and r2 only. When r1 ends it must remove that row from the file as it is
    // now; writing back its own copy would lose r3.
    vellumo.add(r3);
    runner->running()[0]->end(0);
    EXPECT_EQ(mutaflux.engine().conversionRequest(), r2);
    vellumo.add(r4);

    ConversionWaitList file(path);
    file.load();
    // The file goes from r1, r2 to r1, r2, r3, then r2, r3 when r1 is done, then r2, r3, r4. The
    // vellumo object never reloaded explicitly, so its last add must not write r1 back from
    // memory.
    EXPECT_EQ(file.rows(), (QStringList{r2, r3, r4}));
    mutaflux.listingButton()->click();
    // Nothing told Mutaflux about r4, so its presence shows that opening the listing takes the
    // rows from the file.
    ASSERT_EQ(mutaflux.listing()->count(), 3);
    EXPECT_EQ(mutaflux.listing()->item(2)->text(), r4);
}

TEST_F(ConverterWindows, MutafluxConvertsAnAccentedName) {
    const QString tone = dir.filePath(QStringLiteral("Mélodie d'été.mp3"));
    ASSERT_EQ(vellumo::testing::MakeTone(tone), QString());
    const QString path = dir.filePath("Vellumo.ini");
    ConversionWaitList(path).add(tone + "|ogg");
    frmConvert mutaflux({}, path);
    ASSERT_TRUE(mutaflux.Form_Load());
    EXPECT_EQ(mutaflux.fileBox()->text(), tone);
    mutaflux.startButton()->click();
    // qWaitFor keeps the event loop turning, which the signals of a real process need. Terminate
    // is disabled during a conversion, so its return marks the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mutaflux.terminateButton()->isEnabled(); }, 120000));
    EXPECT_TRUE(mutaflux.logText().contains("Conversion en ogg terminée")) << qPrintable(mutaflux.logText());
    EXPECT_EQ(vellumo::testing::ProbeFacts(dir.filePath(QStringLiteral("Mélodie d'été.ogg"))).codecs,
              QStringLiteral("vorbis"));
    EXPECT_EQ(mutaflux.queue().count(), 0);
}

} // namespace

namespace {

// Mutaflux on a list holding a damaged file between two good ones: after
// "Lancer la conversion" and the choice of the automatic mode it converts
// both good ones with nobody at the screen, and tells the damaged one once
// at the end.
TEST_F(ConverterWindows, MutafluxConvertsAroundADamagedFile) {
    const QString one = dir.filePath(QStringLiteral("un.mp3"));
    const QString bad = dir.filePath(QStringLiteral("abîmé.mp3"));
    const QString two = dir.filePath(QStringLiteral("deux.wav"));
    ASSERT_EQ(vellumo::testing::MakeTone(one), QString());
    ASSERT_EQ(vellumo::testing::MakeTone(two), QString());
    ASSERT_TRUE(writeBytes(bad, QByteArray(4000, 'x')));
    const QString path = dir.filePath("Vellumo.ini");
    ConversionWaitList list(path);
    // The damaged file stands in the middle, so the third one is converted only if the run
    // continues past the failure.
    for (const QString& r : {one + "|ogg,wav", bad + "|ogg,wav", two + "|mp3,ogg"})
        ASSERT_TRUE(list.add(r));
    frmConvert mutaflux({}, path);
    ASSERT_TRUE(mutaflux.Form_Load());
    messages.answers = {vellumo::shell::AnswerYes};
    mutaflux.startButton()->click();
    // The first message is the question asked at the click, the second the report at the end, so a
    // count of two also serves as the signal that the run is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.messages.size() == 2; }, 120000))
        << qPrintable(mutaflux.logText());
    EXPECT_TRUE(messages.messages[0].prompt.startsWith("Vous avez 3 fichiers en attente de conversion."));
    EXPECT_EQ(messages.messages[1].prompt,
              QStringLiteral("La conversion de fichier a échoué !\r\n\r\nabîmé.mp3\u00A0: fichier illisible, "
                             "retiré de la file d'attente\r\n\r\nLe détail figure dans les informations de "
                             "conversion."));
    EXPECT_EQ(messages.messages[1].title, QStringLiteral("Conversion de fichier"));
    using vellumo::testing::ProbeFacts;
    EXPECT_EQ(ProbeFacts(dir.filePath("un.ogg")).codecs, QStringLiteral("vorbis"));
    EXPECT_EQ(ProbeFacts(dir.filePath("deux.mp3")).codecs, QStringLiteral("mp3"));
    EXPECT_EQ(ProbeFacts(dir.filePath("deux.ogg")).codecs, QStringLiteral("vorbis"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("abîmé.ogg"))));
    EXPECT_TRUE(mutaflux.logText().contains("Le fichier à convertir ne peut pas être lu"));
    EXPECT_TRUE(mutaflux.terminateButton()->isEnabled());
    // The damaged file leaves the list like the converted ones; if it stayed, the next run would
    // fail on it again.
    list.load();
    EXPECT_EQ(list.count(), 0);
}

// A second Mutaflux says that the converter already runs, and ends.
TEST_F(ConverterWindows, ASecondMutafluxEndsAfterItsMessage) {
    const QString path = dir.filePath("Vellumo.ini");
    const QString request = makeFile(dir, "a.mp3") + "|ogg";
    ConversionWaitList(path).add(request);
    QProcess first; // a program holding the converter program's presence lock
    first.start(vellumo::testing::binPath("convert_queue"), {"hold"});
    // The helper's first output is awaited before going on; otherwise the second converter could
    // be created before the lock is held and would start normally.
    ASSERT_TRUE(first.waitForReadyRead(10000));
    auto runner = std::make_shared<FakeRunner>();
    {
        // The block destroys the second window before the checks that follow, so they also prove
        // that its end does not release the presence held by the first program.
        frmConvert second(runner, path);
        EXPECT_FALSE(second.Form_Load());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].prompt,
                  QStringLiteral("Le module de conversion de VELLUMO est déjà en cours de fonctionnement.\r\n"
                                 "\r\nTerminer le programme"));
        EXPECT_EQ(messages.messages[0].title, QStringLiteral("VellumoConvert"));
        EXPECT_EQ(messages.messages[0].icon, vellumo::shell::IconExclamation);
        EXPECT_TRUE(second.engine().conversionRequest().isEmpty());
    }
    EXPECT_EQ(runner->probes, 0);
    EXPECT_TRUE(runner->ffmpeg.empty());
    EXPECT_TRUE(IsConverterRunning()); // the first one still holds its lock
    first.kill();
    first.waitForFinished();
    ConversionWaitList file(path);
    file.load();
    // The refused program leaves the queue as it was, so the request remains for the converter
    // already running.
    EXPECT_EQ(file.rows(), QStringList{request});
}

} // namespace
