/*
 * Drives a SoundPlayer with a fake output and scripted messages in place of a sound device and
 * message boxes. The tests call the player as its window would, then read the result on two sides:
 * the state and controls the player reports, and the position, volume and call list the fake
 * holds. Seeks and timer ticks are worked out from a length and position set by hand in the fake.
 * Failures come from the fake's flags, and their French prompts are read back from the scripted
 * messages.
 */
#include "exercise/objects/soundplayer.h"
#include "fakesoundoutput.h"

#include "shell/messages.h"

#include <gtest/gtest.h>

using namespace vellumo::exercise;
using namespace vellumo::exercise::testing;
namespace shell = vellumo::shell;

namespace {

// The open sound the player is given: the fake output never reads it.
constexpr int kChant = 7;

// Member order matters: service takes the address of messages and player a reference to output, so
// each is built after what it uses and destroyed before it.
class Player : public ::testing::Test {
protected:
    shell::ScriptedMessages messages;
    shell::ScopedMessageService service{&messages};
    FakeSoundOutput output;
    SoundPlayer player{output};
};

} // namespace

TEST_F(Player, StateTable) {
    //                                   play  stop  fast  mute  gauge slider shown timer pause
    const PlayerControls closed{false, false, false, false, false, false, false, false, false};
    // Differs from playing in three flags: nothing to stop yet, no timer and no pause.
    const PlayerControls loaded{true, false, true, true, true, true, true, false, false};
    const PlayerControls playing{true, true, true, true, true, true, true, true, true};
    // The timer stays on during a pause; only the last flag tells this row from playing.
    const PlayerControls paused{true, true, true, true, true, true, true, true, false};
    // After a stop the player stays shown and can play again, but seeking is off: both fast and
    // slider are false.
    const PlayerControls stopped{true, false, false, true, true, false, true, false, false};

    // The rows form one sequence: each action starts from the state the row above left, so
    // inserting or moving a row changes what later rows test.
    struct Step {
        const char* action;
        PlayerState state;
        PlayerControls controls;
    } steps[] = {
        {"start", PlayerState::Closed, closed},  {"load", PlayerState::Loaded, loaded},
        {"play", PlayerState::Playing, playing}, {"play", PlayerState::Paused, paused},
        {"play", PlayerState::Playing, playing}, {"stop", PlayerState::Stopped, stopped},
        {"play", PlayerState::Playing, playing}, {"play", PlayerState::Paused, paused},
        {"stop", PlayerState::Stopped, stopped}, {"close", PlayerState::Closed, closed},
        {"play", PlayerState::Closed, closed},   {"load", PlayerState::Loaded, loaded},
        {"load", PlayerState::Loaded, loaded},
    };
    for (const Step& s : steps) {
        // "start" matches no action below, so the first row checks a player nobody has touched.
        const QString a = s.action;
        if (a == "load") player.load(kChant);
        if (a == "play") player.playPause();
        if (a == "stop") player.stop();
        if (a == "close") player.close();
        EXPECT_EQ(player.state(), s.state) << s.action;
        EXPECT_EQ(player.controls(), s.controls) << s.action;
    }
    // Loading again closes the output first; pause reached the output.
    EXPECT_EQ(output.calls.mid(output.calls.size() - 4), (QStringList{"unload", "close", "init", "load 7"}));
    // Covers the whole sequence, including "play" on a closed player, which is ignored without a
    // message.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Player, Arithmetic) {
    player.load(kChant);
    // Leaves the player in Playing, which the seeks and the first timer row below rely on.
    player.playPause();

    // A jump is a hundredth of the length with the fraction dropped: 250000 gives 2500, 1050 gives
    // 10 and 99 gives 0. Going back from 0 hands the output -10, with no clamping at the start.
    struct Fast {
        double length, from;
        bool forward;
        double to;
    } fasts[] = {{250000, 100000, true, 102500},
                 {250000, 100000, false, 97500},
                 {99, 50, true, 50},
                 {1050, 0, false, -10}};
    for (const Fast& f : fasts) {
        output.len = f.length;
        output.pos = f.from;
        player.fast(f.forward);
        EXPECT_EQ(output.pos, f.to) << f.length;
    }

    // Volume gauge 200 wide.
    struct Gauge {
        // The volume is x / 200 * 255, rounded and held within 0 to 255: 50 gives 63.75, so 64,
        // and 100 gives 127.5, so 128.
        double x;
        int volume;
    } gauges[] = {{200, 255}, {50, 64}, {0, 0}, {-30, 0}, {260, 255}, {100, 128}};
    for (const Gauge& g : gauges) {
        player.volumeAt(g.x, 200);
        EXPECT_EQ(player.volume(), g.volume) << g.x;
        EXPECT_EQ(output.volume, g.volume);
        // The fill follows the rounded volume and not the click: x = 50 gives 64, which fills
        // about 50.2.
        EXPECT_DOUBLE_EQ(player.gaugeFill(200), 200 / 255.0 * g.volume);
    }
    player.toggleMute();
    EXPECT_TRUE(output.muted);

    // Position bar 400 wide, cursor 10 wide, length 1000.
    output.len = 1000;
    output.pos = 0;
    // The cursor is centred on the press, 100 - 10 / 2 = 95, while the position uses the press
    // itself: 100 / 400 * 1000 = 250.
    EXPECT_EQ(player.sliderPressed(100, 400, 10), std::optional<double>(95));
    EXPECT_EQ(output.pos, 250);
    EXPECT_EQ(player.sliderPressed(3, 400, 10), std::nullopt); // outside the cursor's range: only dragging
    EXPECT_EQ(output.pos, 250);
    // Dragging moves the cursor alone; the output keeps its position until the release.
    EXPECT_EQ(player.sliderMoved(201, 400, 10), std::optional<double>(196));
    EXPECT_EQ(output.pos, 250);
    EXPECT_EQ(player.tick(400).cursor, std::nullopt); // dragging: the timer leaves the cursor
    // 201 / 400 * 1000 is 502.5, and the output receives 502.
    player.sliderReleased(201, 400);
    EXPECT_EQ(output.pos, 502);
    EXPECT_FALSE(player.sliderDragging());

    // Timer: the cursor follows; the end (99.9 %) or a position of 0 stops.
    struct Tick {
        // With a length of 1000, position 998 gives 399.2, so cursor 399, and 999 is exactly the
        // 99.9 % limit, which sends the cursor back to 0.
        double pos;
        std::optional<double> cursor;
        bool stopped;
    } ticks[] = {{500, 200, false}, {998, 399, false}, {999, 0, true}};
    for (const Tick& t : ticks) {
        // playPause toggles, so calling it on a playing sound would pause it.
        if (player.state() != PlayerState::Playing) player.playPause();
        output.pos = t.pos;
        const SoundPlayer::Tick got = player.tick(400);
        EXPECT_EQ(got.cursor, t.cursor) << t.pos;
        EXPECT_EQ(got.stopped, t.stopped);
        EXPECT_EQ(player.state(), t.stopped ? PlayerState::Stopped : PlayerState::Playing);
    }
    player.playPause();
    output.pos = 0;
    EXPECT_TRUE(player.tick(400).stopped);
}

TEST_F(Player, FailuresAreReportedInFrench) {
    // One failed load gives two messages, the first about the output and the second about the
    // file, both ending with the same error text.
    output.initWorks = false;
    player.load(kChant);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].prompt,
              "Une erreur s'est produite !\r\nLes fichiers audio ne pourront pas être "
              "lus.\r\nErreur d'initialisation du dispositif de sortie.");
    EXPECT_EQ(messages.messages[1].prompt,
              "Erreur lors de l'ouverture du fichier !\r\nErreur d'initialisation du dispositif de sortie.");
    EXPECT_EQ(messages.messages[1].icon, shell::IconCritical);
    EXPECT_EQ(player.state(), PlayerState::Closed);

    // No sound output on the machine: nothing said, the player stays closed.
    messages.messages.clear();
    output.present = false;
    // Initialisation works again here, so the silence can come only from the absent output.
    output.initWorks = true;
    player.load(kChant);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(player.state(), PlayerState::Closed);

    // 20 and -1 lie just outside the known codes tested here and share the fallback text.
    struct Text {
        int code;
        const char* text;
    } texts[] = {{0, "Aucune erreur"},
                 {9, "Fichier non trouvé."},
                 {19, "Une erreur s'est produite lors de la tentative d'ouverture du lecteur de CD."},
                 {20, "Erreur inconnue."},
                 {-1, "Erreur inconnue."}};
    for (const Text& t : texts)
        EXPECT_EQ(SoundErrorText(t.code), QString::fromUtf8(t.text)) << t.code;
}
