#pragma once
// The soundtrack's preview player on the "Audio-Vidéo" tab: play and pause,
// stop, rewind, fast forward, mute, the position bar and the volume gauge,
// driven by a SoundPlayer, with its 500 ms timer while it plays.

#include "exercise/objects/soundplayer.h"
#include "shell/filegate.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace vellumo::exercise {

class SoundtrackPanel : public QWidget {
    Q_OBJECT
public:
    // output: the sound output (the Qt one in the program).
    explicit SoundtrackPanel(std::unique_ptr<SoundOutput> output, QWidget* parent = nullptr);
    ~SoundtrackPanel() override;

    SoundPlayer& player() { return m_player; }
    // Loads the soundtrack a project's gate opened, and shows the player
    // state. The player reads that open file, kept open while it is loaded.
    void loadSound(shell::OpenedFile sound);
    void stopSound();
    void closeSound();
    void updateControls();

    QToolButton* playPauseButton() const { return m_playPause; }
    QWidget* positionBar() const { return m_bar; }
    QWidget* volumeGauge() const { return m_gauge; }
    QTimer* timer() const { return m_timer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTick();
    void moveCursor(double left);

    std::unique_ptr<SoundOutput> m_output;
    SoundPlayer m_player;
    shell::OpenedFile m_sound;
    QToolButton* m_playPause = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_rewind = nullptr;
    QToolButton* m_forward = nullptr;
    QToolButton* m_mute = nullptr;
    QWidget* m_bar = nullptr;
    QWidget* m_cursor = nullptr;
    QWidget* m_gauge = nullptr;
    QWidget* m_gaugeFill = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace vellumo::exercise
