#pragma once
// The picker's player behind a small interface: Qt Multimedia in the
// program, a null player in tests that have no sound device. Qt Multimedia
// is handed a file only once the converter's check accepts it (PlayCheck),
// and then the very file the check read: the player is given an open file,
// never a name, and keeps its own descriptor of it while it has it. A file
// refused is told in the player's area.

#include "shell/heldplace.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace vellumo::media {

class MediaPlayerView {
public:
    virtual ~MediaPlayerView() = default;
    // The widget that shows video (may show nothing for audio).
    virtual QWidget* widget() = 0;
    // The open file fd, read from its own descriptor the player keeps until
    // the next load: what a name leads to later is never read.
    virtual void load(int fd) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    // The name of the player's own descriptor of its file
    // ("/proc/self/fd/N"), "" when it has none.
    virtual QString source() const = 0;
    // What playback got to: the position in milliseconds, the video frames
    // shown so far, and the player's error text ("" when none).
    virtual qint64 position() const = 0;
    virtual int framesShown() const = 0;
    virtual QString errorText() const = 0;
    // The file given has been checked and loaded, or refused, or has failed:
    // the player reads nothing more of it until played.
    virtual bool settled() const = 0;
};

// Plays with QMediaPlayer into a QVideoWidget and the default audio output.
std::unique_ptr<MediaPlayerView> MakeQtPlayer(QWidget* parent);

// Holds what it was given and plays nothing.
class NullMediaPlayer : public MediaPlayerView {
public:
    explicit NullMediaPlayer(QWidget* parent = nullptr) : m_widget(new QWidget(parent)) {}
    QWidget* widget() override { return m_widget; }
    void load(int fd) override;
    void play() override { ++plays; }
    void stop() override { ++stops; }
    QString source() const override;
    qint64 position() const override { return 0; }
    int framesShown() const override { return 0; }
    QString errorText() const override { return {}; }
    bool settled() const override { return true; }
    int plays = 0, stops = 0;

private:
    QWidget* m_widget;
    shell::Descriptor m_file;
};

} // namespace vellumo::media
