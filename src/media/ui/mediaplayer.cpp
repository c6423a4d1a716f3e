#include "media/ui/mediaplayer.h"

#include "media/playcheck.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <fcntl.h>

namespace vellumo::media {

namespace {

// The video shows in a native window of its own, which only the video's
// renderer paints, when it is ready and has a frame: until then nothing
// paints that part of the screen, and what lay there before (the window
// behind the player) shows through. So the player's area is a plain black
// widget of ours, and the video's window shows in it only once a frame has
// come: an empty player, or one playing a sound, is ours to paint whole.
// A file is handed to Qt Multimedia only once PlayCheck accepts it, by the
// name of the very descriptor the check read; until then play() is only
// remembered, and a file refused is told over the black area.
class QtPlayer : public MediaPlayerView {
public:
    explicit QtPlayer(QWidget* parent)
        : m_area(new QWidget(parent)), m_video(new QVideoWidget(m_area)), m_refusal(new QLabel(m_area)) {
        QPalette black = m_area->palette();
        black.setColor(QPalette::Window, Qt::black);
        m_area->setPalette(black);
        m_area->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(m_area);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_video);
        layout->addWidget(m_refusal);
        m_video->setMinimumSize(0, 0);
        m_video->hide();
        QPalette white = m_refusal->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        m_refusal->setPalette(white);
        m_refusal->setAlignment(Qt::AlignCenter);
        m_refusal->setWordWrap(true);
        m_refusal->setContentsMargins(12, 12, 12, 12);
        m_refusal->setTextFormat(Qt::PlainText);
        m_refusal->hide();
        QObject::connect(&m_check, &PlayCheck::ended, &m_guard, [this](const QString& refusal) {
            if (!refusal.isEmpty()) {
                m_refusal->setText(refusal);
                m_refusal->show();
                return;
            }
            m_player.setSource(QUrl::fromLocalFile(source()));
            m_accepted = true;
            if (m_playAsked) m_player.play();
        });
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
    void load(int fd) override {
        m_player.stop();
        m_video->hide();
        m_refusal->hide();
        m_refusal->clear();
        // Let go by the player before its descriptor closes.
        m_player.setSource(QUrl());
        m_file.reset(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1);
        m_frames = 0;
        m_accepted = m_playAsked = false;
        m_check.start(m_file.fd);
    }
    void play() override {
        m_playAsked = true;
        if (m_accepted) m_player.play();
    }
    void stop() override {
        m_playAsked = false;
        m_player.stop();
    }
    QString source() const override {
        return m_file.valid() ? shell::OpenedDescriptorName(m_file.fd) : QString();
    }
    qint64 position() const override { return m_player.position(); }
    int framesShown() const override { return m_frames; }
    QString errorText() const override {
        return m_refusal->text().isEmpty() ? m_player.errorString() : m_refusal->text();
    }
    bool settled() const override {
        if (m_check.isRunning()) return false;
        if (!m_file.valid() || !m_accepted || m_player.error() != QMediaPlayer::NoError) return true;
        switch (m_player.mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::EndOfMedia:
        case QMediaPlayer::InvalidMedia:
            return true;
        default:
            return false;
        }
    }

private:
    QWidget* m_area;
    QVideoWidget* m_video;
    QLabel* m_refusal;
    // Context of the frame count: frames still queued when the player goes
    // away are dropped with it.
    QObject m_guard;
    // The file given, held while the player may read it: it outlives the
    // player, which lets it go first.
    shell::Descriptor m_file;
    QAudioOutput m_audio;
    QMediaPlayer m_player;
    PlayCheck m_check;
    int m_frames = 0;
    bool m_accepted = false;  // the check accepted m_file: Qt Multimedia has it
    bool m_playAsked = false; // play() came while the check ran
};

} // namespace

void NullMediaPlayer::load(int fd) {
    m_file.reset(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1);
}

QString NullMediaPlayer::source() const {
    return m_file.valid() ? shell::OpenedDescriptorName(m_file.fd) : QString();
}

std::unique_ptr<MediaPlayerView> MakeQtPlayer(QWidget* parent) {
    return std::make_unique<QtPlayer>(parent);
}

} // namespace vellumo::media
