#include "media/ui/mediaplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

namespace vellumo::media {

namespace {

class QtPlayer : public MediaPlayerView {
public:
    explicit QtPlayer(QWidget* parent) : m_video(new QVideoWidget(parent)) {
        m_player.setAudioOutput(&m_audio);
        m_player.setVideoOutput(m_video);
    }
    QWidget* widget() override { return m_video; }
    void load(const QString& path) override {
        m_player.stop();
        m_player.setSource(QUrl::fromLocalFile(path));
        m_source = path;
    }
    void play() override { m_player.play(); }
    void stop() override { m_player.stop(); }
    QString source() const override { return m_source; }

private:
    QVideoWidget* m_video;
    QAudioOutput m_audio;
    QMediaPlayer m_player;
    QString m_source;
};

} // namespace

std::unique_ptr<MediaPlayerView> MakeQtPlayer(QWidget* parent) {
    return std::make_unique<QtPlayer>(parent);
}

} // namespace vellumo::media
