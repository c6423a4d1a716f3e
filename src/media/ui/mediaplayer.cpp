#include "media/ui/mediaplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace vellumo::media {

namespace {

// The video shows in a native window of its own, which only the video's
// renderer paints, when it is ready and has a frame: until then nothing
// paints that part of the screen, and what lay there before (the window
// behind the player) shows through. So the player's area is a plain black
// widget of ours, and the video's window shows in it only once a frame has
// come: an empty player, or one playing a sound, is ours to paint whole.
class QtPlayer : public MediaPlayerView {
public:
    explicit QtPlayer(QWidget* parent) : m_area(new QWidget(parent)), m_video(new QVideoWidget(m_area)) {
        QPalette black = m_area->palette();
        black.setColor(QPalette::Window, Qt::black);
        m_area->setPalette(black);
        m_area->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(m_area);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_video);
        m_video->setMinimumSize(0, 0);
        m_video->hide();
        m_player.setAudioOutput(&m_audio);
        m_player.setVideoOutput(m_video);
        QObject::connect(m_video->videoSink(), &QVideoSink::videoFrameChanged, &m_guard,
                         [this](const QVideoFrame& frame) {
                             if (!frame.isValid()) return;
                             ++m_frames;
                             if (m_video->isHidden()) m_video->show();
                         });
    }
    QWidget* widget() override { return m_area; }
    void load(const QString& path) override {
        m_player.stop();
        m_video->hide();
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
    QWidget* m_area;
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
