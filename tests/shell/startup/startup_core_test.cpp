// The decisions of the program's start, the introduction files' checksum
// and the single instance, without windows.
#include "deadjournal.h"
#include "shell/appstate.h"
#include "shell/introduction.h"
#include "shell/settingsfile.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "testutil.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTest>

#include <QTemporaryDir>
#include <vector>

#include <gtest/gtest.h>

using namespace vellumo::shell;
using vellumo::testing::binPath;

TEST(Startup, CommandLineChoosesTheModuleByExtension) {
    struct Case {
        const char* commandLine;
        int module;
    };
    const Case cases[] = {
        {"a.vpb", StartupPresentation},
        {"A.VPB", StartupPresentation},
        {"a.vkb", StartupPresentation},
        {"a.vpd", StartupExercise},
        {"/home/prof/cours.VKD", StartupExercise},
        {"\"/home/prof/mon cours.vpb\"", StartupLauncher}, // the quote ends the extension
        {"readme", StartupLauncher},
        {"image.png", StartupLauncher},
        {"", StartupLauncher},
    };
    for (const Case& c : cases) {
        const StartupRoute route = RouteCommandLine(QString::fromUtf8(c.commandLine));
        EXPECT_EQ(route.module, c.module) << c.commandLine;
        // Every non-empty command line stays as the project to open, untrimmed;
        // a relative one in the folder the program was started in.
        const QString line = QString::fromUtf8(c.commandLine);
        const QString expected =
            line.isEmpty() || line.startsWith(u'/') ? line : QDir::currentPath() + u'/' + line;
        EXPECT_EQ(route.projectPath, expected) << c.commandLine;
    }
    EXPECT_EQ(CommandLineText({"Vellumo", "/home/prof/mon", "cours.vpb"}),
              QString("/home/prof/mon cours.vpb"));
    EXPECT_EQ(CommandLineText({"Vellumo"}), QString());
}

TEST(Startup, DebugSwitchIsOnOnlyForTheNumberOne) {
    const std::pair<const char*, bool> cases[] = {{"1", true},  {" 1", true},   {"1.0", true}, {"0", false},
                                                  {"2", false}, {"oui", false}, {"", false},   {"1a", false}};
    for (const auto& [value, on] : cases) {
        ASSERT_NE(WriteIni("Debug", "ModeDebug", value), 0);
        EXPECT_EQ(DebugSwitchOn(ReadIni("debug", "MODEDEBUG")), on) << value;
    }
    WriteIni("Debug", "ModeDebug", "0&");
    EXPECT_FALSE(DebugSwitchOn(ReadIni("Debug", "ModeDebug")));
}

TEST(Startup, HandOverComesAtTheFifthTickOnceTheProjectHasOpened) {
    struct Case {
        int module;
        int loadingUntilTick; // StartupProjectLoading stays up before this tick
        int handOverTick;
        HandOver::Step step;
    };
    const Case cases[] = {
        {StartupLauncher, 0, 5, HandOver::ShowLauncher},
        {StartupPresentation, 0, 5, HandOver::ShowPresentation},
        {StartupExercise, 0, 5, HandOver::ShowExercise},
        {StartupPresentation, 8, 8, HandOver::ShowPresentation},
        {StartupExercise, 3, 5, HandOver::ShowExercise},
    };
    for (const Case& c : cases) {
        AppState state;
        state.StartupInProgress = true;
        state.StartupModule = c.module;
        HandOver handOver;
        for (int tick = 1; tick <= 10; ++tick) {
            state.StartupProjectLoading = tick < c.loadingUntilTick ? 1 : 0;
            const HandOver::Step step = handOver.tick(state);
            EXPECT_EQ(step, tick == c.handOverTick ? c.step : HandOver::Wait)
                << "module " << c.module << " tick " << tick;
            EXPECT_EQ(state.StartupInProgress, tick < c.handOverTick);
        }
    }
    // An undecided module holds the hand-over.
    AppState undecided;
    undecided.StartupInProgress = true;
    undecided.StartupModule = StartupUndecided;
    HandOver handOver;
    for (int tick = 1; tick <= 7; ++tick)
        EXPECT_EQ(handOver.tick(undecided), HandOver::Wait);
    undecided.StartupModule = StartupLauncher;
    EXPECT_EQ(handOver.tick(undecided), HandOver::ShowLauncher);
}

// The seconds in which the opening of the start-up project held the thread
// and the timer could not tick count all the same: the opening runs within
// the splash's five seconds.
TEST(Startup, HandOverCountsTheSecondsTheOpeningHeldTheThread) {
    struct Case {
        const char* name;
        std::vector<qint64> tickTimes; // ms since the splash was made, the last one hands over
    };
    const Case cases[] = {
        {"opening of 2.3 s", {2300, 3300, 4300, 5300}},
        {"opening of 6.5 s", {6500}},
        {"ticks on time", {1000, 2000, 3000, 4000, 5000}},
        {"a fifth tick a little early", {1000, 2000, 3000, 4000, 4950}},
    };
    for (const Case& c : cases) {
        AppState state;
        state.StartupInProgress = true;
        state.StartupModule = StartupPresentation;
        HandOver handOver;
        for (std::size_t i = 0; i < c.tickTimes.size(); ++i) {
            const bool last = i + 1 == c.tickTimes.size();
            EXPECT_EQ(handOver.tick(state, c.tickTimes[i]),
                      last ? HandOver::ShowPresentation : HandOver::Wait)
                << c.name << " tick at " << c.tickTimes[i];
        }
        EXPECT_FALSE(state.StartupInProgress) << c.name;
    }
}

TEST(Startup, SplashClosesOnlyAfterTheStart) {
    AppState state;
    state.StartupInProgress = true;
    EXPECT_FALSE(SplashMayClose(state));
    state.StartupInProgress = false;
    state.StartupProjectLoading = 1;
    EXPECT_FALSE(SplashMayClose(state));
    state.StartupProjectLoading = 0;
    EXPECT_TRUE(SplashMayClose(state));
    EXPECT_EQ(EncoderLibraryFailureText("libpixquill.so"),
              QStringLiteral("La bibiliothèque libpixquill.so\r\nne peut pas être chargée.\r\n\r\n"
                             "L'enregistrement des images\r\nau format .png est impossible."));
}

TEST(Introduction, ShippedTextsPassTheirChecksumAndAChangedByteDoesNot) {
    QTemporaryDir folder;
    for (int module : {1, 2}) {
        const QString name = IntroductionFileName(module);
        ASSERT_TRUE(QFile::copy(binPath(name), folder.filePath(name))) << qPrintable(name);
    }
    SetIntroductionFolder(folder.path());
    for (int module : {1, 2}) {
        QFile file(folder.filePath(IntroductionFileName(module)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        EXPECT_EQ(TextChecksum(QString::fromLatin1(bytes)).toStdString(),
                  ExpectedIntroductionChecksum(module).toStdString());
        EXPECT_TRUE(ReadIntroduction(module) == bytes);

        // One byte changed by one code, near the end where it weighs most and
        // near the start where it weighs least.
        for (qsizetype at : {bytes.size() - 3, qsizetype(20)}) {
            QByteArray changed = bytes;
            changed[at] = char(changed[at] + 1);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(changed);
            file.close();
            EXPECT_TRUE(ReadIntroduction(module).isEmpty()) << "module " << module << " byte " << at;
        }
    }
    SetIntroductionFolder(folder.filePath("missing"));
    EXPECT_TRUE(ReadIntroduction(1).isEmpty());
    SetIntroductionFolder(QString());
    EXPECT_EQ(TextChecksum(QString()), QString("1000000000000"));
    EXPECT_TRUE(CheckString(QString(), "1000000000000"));
}

TEST(Introduction, ExerciseDescriptionQuotesThePageWidth) {
    const QStringList lines = ModuleDescription(2, 850).split(u'\r');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("Taille maximale conseillées des images : largeur 850."));
    EXPECT_EQ(ModuleScriptLink(1), QString()); // the presentation pages use only our own scripts
    EXPECT_FALSE(ModuleDescription(1, 700).contains(QStringLiteral(" de ")));
}

TEST(SingleInstance, ASecondStartEndsAtOnceWithoutAWindow) {
    SingleInstance first;
    ASSERT_TRUE(first.acquire());
    SingleInstance second;
    EXPECT_FALSE(second.acquire());

    // The program itself, started while the lock is held, ends by itself
    // (a program that opened its windows would run until closed).
    QProcess program;
    program.start(binPath("Vellumo"), {});
    ASSERT_TRUE(program.waitForStarted());
    const bool ended = program.waitForFinished(30000);
    if (!ended) program.kill();
    EXPECT_TRUE(ended);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardError().isEmpty());
}

// The real program, started with names in its journals' folder that are no
// regular file (a FIFO, which holds whoever opens it to read until a writer
// comes, a device, a folder): its splash shows, then its launcher, each
// name left where it was and never opened.
TEST(RealStart, NamesLikeJournalsThatAreNoFilesNeverHoldTheSplash) {
    vellumo::testing::VirtualDisplay display;
    QString error;
    ASSERT_TRUE(display.start(false, &error)) << qPrintable(error);
    QTemporaryDir data;
    const QString records = data.filePath(QStringLiteral("Vellumo/temporaires"));
    ASSERT_TRUE(QDir().mkpath(records));
    vellumo::testing::NamesLikeJournals named(records);
    ASSERT_EQ(named.failure(), QString());

    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(binPath(QStringLiteral("Vellumo")), {});
    ASSERT_TRUE(program.waitForStarted());
    const auto end = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(30000);
    });
    const auto shown = [&](const QStringList& search) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment);
        xdotool.start(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + search);
        return xdotool.waitForFinished(30000) && !xdotool.readAllStandardOutput().trimmed().isEmpty();
    };
    // The splash first, then the launcher once the splash hands over.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return shown({QStringLiteral("--pid"), QString::number(program.processId())});
        },
        60000))
        << "no window showed";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return shown({QStringLiteral("--name"), QStringLiteral("Générateur de page Web interactive")});
        },
        60000))
        << "the launcher never came";
    EXPECT_EQ(named.opened(), QStringList());
    EXPECT_EQ(named.gone(), QStringList());
}
