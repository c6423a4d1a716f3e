#pragma once
// The soundtrack's preview player: a state machine over a small sound
// output interface (Qt Multimedia in the program, a fake in tests), with
// its fast steps, volume gauge, mute, position bar and the timer that stops
// it at the end. Positions are in the output's units.

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace vellumo::exercise {

// What the player needs of a sound output.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // False when the machine has no sound output at all: the player then
    // stays closed without a word, as when the sound library is missing.
    virtual bool available() const { return true; }
    virtual bool init() = 0;  // false: error() tells why
    virtual void close() = 0; // releases everything
    virtual int error() const = 0;
    // The open file fd, whole, ready to play: the output reads that very
    // file, through a descriptor of its own, never a name.
    virtual bool load(int fd) = 0;
    virtual void unload() = 0;
    virtual double length() const = 0;
    virtual bool play() = 0; // from the start; false: error()
    virtual void stop() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void setVolume(int volume) = 0; // 0..255
    virtual void setMuted(bool muted) = 0;
    virtual double position() const = 0; // 0 once playing has ended
    virtual void setPosition(double position) = 0;
};

// Error codes of a sound output and their French texts.
enum SoundError {
    SoundNoError = 0,
    SoundOutputInitFailed = 3,
    SoundPlayFailed = 5,
    SoundFileNotFound = 9,
    SoundUnknownFormat = 10,
    SoundLoadFailed = 11,
    SoundBadParameter = 14,
    SoundCodecMissing = 18,
};
QString SoundErrorText(int code);

enum class PlayerState { Closed, Loaded, Playing, Paused, Stopped };

// Which controls can be used in a state.
struct PlayerControls {
    bool playPause = false, stop = false, fast = false, mute = false, gauge = false, slider = false;
    bool gaugeShown = false;
    bool timer = false;
    bool pausePicture = false; // the play/pause button shows "pause"
    bool operator==(const PlayerControls&) const = default;
};
PlayerControls ControlsFor(PlayerState state);

class SoundPlayer {
public:
    // caller: the frame messages centre on.
    explicit SoundPlayer(SoundOutput& output, std::function<QRect()> caller = {});

    PlayerState state() const { return m_state; }
    PlayerControls controls() const { return ControlsFor(m_state); }
    int volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    bool sliderDragging() const { return m_sliderDragging; }

    void init();
    // Loads the open file fd (closing what was loaded first); reports a
    // failure.
    void load(int fd);
    void playPause();
    void stop();
    void close();

    // Rewind (back) or fast forward by a hundredth of the length, floored.
    void fast(bool forward);
    void toggleMute();

    // The volume gauge: a press or a drag at x of a gauge width wide.
    void volumeAt(double x, double width);
    void volumeReleased() { m_volumeDragging = false; }
    bool volumeDragging() const { return m_volumeDragging; }
    // The filled part of a gauge width wide.
    double gaugeFill(double width) const { return width / 255.0 * m_volume; }

    // The position bar, barWidth wide with a cursor cursorWidth wide; each
    // returns the cursor's new left edge within the bar when it moves.
    std::optional<double> sliderPressed(double x, double barWidth, double cursorWidth);
    std::optional<double> sliderMoved(double x, double barWidth, double cursorWidth);
    void sliderReleased(double x, double barWidth);

    // The 500 ms timer: the cursor's left edge (unless the bar is being
    // dragged) and the stop at the end (position 0, or 99.9 % reached).
    struct Tick {
        std::optional<double> cursor;
        bool stopped = false;
    };
    Tick tick(double barWidth);

private:
    void report(const QString& first, int code);

    SoundOutput& m_output;
    std::function<QRect()> m_caller;
    PlayerState m_state = PlayerState::Closed;
    bool m_ready = false;
    bool m_loaded = false;
    int m_volume = 128;
    bool m_muted = false;
    bool m_sliderDragging = false;
    bool m_volumeDragging = false;
};

} // namespace vellumo::exercise
