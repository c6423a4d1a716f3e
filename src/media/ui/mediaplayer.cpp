#include "media/ui/mediaplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace vellumo::media {

namespace {

class QtPlayer : public MediaPlayerView {
public:
    explicit QtPlayer(QWidget* parent) : m_video(new QVideoWidget(parent)) {
        m_player.setAudioOutput(&m_audio);
        m_player.setVideoOutput(m_video);
        QObject::connect(m_video->videoSink(), &QVideoSink::videoFrameChanged, &m_guard,
                         [this](const QVideoFrame& frame) {
                             if (frame.isValid()) ++m_frames;
                         });
    }
    QWidget* widget() override { return m_video; }
    void load(const QString& path) override {
        m_player.stop();
        m_player.setSource(QUrl::fromLocalFile(path));
        m_source = path;
        m_frames = 0;
    }
    void play() override { m_player.play(); }
    void stop() override { m_player.stop(); }
    QString source() const override { return m_source; }
    qint64 position() const override { return m_player.position(); }
    int framesShown() const override { return m_frames; }
    QString errorText() const override { return m_player.errorString(); }

private:
    QVideoWidget* m_video;
    // Context of the frame count: frames still queued when the player goes
    // away are dropped with it.
    QObject m_guard;
    QAudioOutput m_audio;
    QMediaPlayer m_player;
    QString m_source;
    int m_frames = 0;
};

} // namespace

std::unique_ptr<MediaPlayerView> MakeQtPlayer(QWidget* parent) {
    return std::make_unique<QtPlayer>(parent);
}

} // namespace vellumo::media
