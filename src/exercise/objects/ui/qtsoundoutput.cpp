/*
 * Plays a sound file through Qt Multimedia behind the SoundOutput interface. init() must succeed
 * before load(), which duplicates the caller's descriptor, has media::PlayCheck read it, then
 * gives the player that same open file and waits in a local event loop. A call that fails returns
 * false and leaves its code in m_error. Without a player the other calls do nothing or answer
 * zero, except play(), which fails.
 */
#include "exercise/objects/ui/qtsoundoutput.h"

#include "media/playcheck.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>

namespace vellumo::exercise {

namespace {

// Bounds the wait for the player's loading, not the format check that runs before it.
constexpr int kLoadWaitMs = 5000;

class QtSoundOutput : public SoundOutput {
public:
    bool available() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    bool init() override {
        if (QMediaDevices::audioOutputs().isEmpty()) {
            m_error = SoundOutputInitFailed;
            return false;
        }
        m_player = std::make_unique<QMediaPlayer>();
        m_audio = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_audio.get());
        // Cleared here and not by a later successful load, so error() tells something only after a
        // call that returned false.
        m_error = SoundNoError;
        return true;
    }
    void close() override {
        m_player.reset();
        m_audio.reset();
        m_file.reset();
    }
    int error() const override { return m_error; }
    bool load(int fd) override {
        if (!m_player) {
            m_error = SoundOutputInitFailed;
            return false;
        }
        // Let go by the player before its descriptor closes.
        m_player->setSource(QUrl());
        // The duplicate keeps the file open whatever the caller does with its own descriptor. A
        // negative fd or a failed duplication gives -1, which the test below reports as
        // SoundFileNotFound.
        m_file.reset(fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1);
        if (!m_file.valid()) {
            m_error = SoundFileNotFound;
            return false;
        }
        QEventLoop wait;
        // Qt Multimedia is handed only a file the converter's check accepts
        // (media::PlayCheck): its own demuxers follow what a playlist names.
        // Waited for as the loading is, the window still drawn meanwhile.
        media::PlayCheck check;
        // If the check ends inside start(), its quit() comes before the loop runs and is lost;
        // this flag then skips the wait, which nothing would end.
        bool checked = false;
        QString refusal;
        QObject::connect(&check, &media::PlayCheck::ended, &wait, [&](const QString& why) {
            checked = true;
            refusal = why;
            wait.quit();
        });
        check.start(m_file.fd);
        // User input is held back during the wait, so no click can re-enter load() or close()
        // meanwhile.
        if (!checked) wait.exec(QEventLoop::ExcludeUserInputEvents);
        // The same loop waits again for the player, and a late signal from the check must not end
        // that second wait.
        QObject::disconnect(&check, nullptr, &wait, nullptr);
        if (!refusal.isEmpty()) {
            m_error = SoundUnknownFormat;
            return false;
        }
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
        QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, &wait,
                         [&](QMediaPlayer::MediaStatus s) {
                             // LoadingMedia is only a step on the way and keeps the loop waiting.
                             if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia)
                                 wait.quit();
                         });
        QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, &wait, &QEventLoop::quit);
        // The very file the check read.
        m_player->setSource(QUrl::fromLocalFile(shell::OpenedDescriptorName(m_file.fd)));
        // When loading is already done inside setSource(), its signal has passed, and waiting
        // would last the full five seconds.
        if (m_player->mediaStatus() != QMediaPlayer::LoadedMedia) {
            timeout.start(kLoadWaitMs);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
        QObject::disconnect(m_player.get(), nullptr, &wait, nullptr);
        // Read before the status so that a failure keeps its specific code. A timeout leaves
        // NoError here and becomes SoundLoadFailed at the status test below.
        switch (m_player->error()) {
        case QMediaPlayer::NoError:
            break;
        case QMediaPlayer::FormatError:
            m_error = SoundCodecMissing;
            return false;
        case QMediaPlayer::ResourceError:
            m_error = SoundUnknownFormat;
            return false;
        default:
            m_error = SoundLoadFailed;
            return false;
        }
        if (m_player->mediaStatus() != QMediaPlayer::LoadedMedia) {
            m_error = SoundLoadFailed;
            return false;
        }
        return true;
    }
    void unload() override {
        if (m_player) m_player->setSource(QUrl());
        m_file.reset();
    }
    double length() const override { return m_player ? static_cast<double>(m_player->duration()) : 0; }
    bool play() override {
        if (!m_player) {
            m_error = SoundPlayFailed;
            return false;
        }
        // Starts from the beginning each time; going on after a pause is setPaused(false), which
        // does not rewind.
        m_player->setPosition(0);
        m_player->play();
        return true;
    }
    void stop() override {
        if (m_player) m_player->stop();
    }
    void setPaused(bool paused) override {
        if (!m_player) return;
        paused ? m_player->pause() : m_player->play();
    }
    void setVolume(int volume) override {
        // Maps 0 to 255 onto Qt's 0.0 to 1.0: 51 becomes 0.2.
        if (m_audio) m_audio->setVolume(volume / 255.0f);
    }
    void setMuted(bool muted) override {
        if (m_audio) m_audio->setMuted(muted);
    }
    double position() const override {
        if (!m_player) return 0;
        // 0 means "ended": a stream still starting up reads at least 1.
        if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia ||
            m_player->playbackState() == QMediaPlayer::StoppedState)
            return 0;
        // A paused player gets here too and reports its place: 1500 ms stays 1500, while 0 ms
        // becomes 1.
        return std::max<double>(1, static_cast<double>(m_player->position()));
    }
    void setPosition(double position) override {
        // Drops the fraction and stops at the start: 1234.9 becomes 1234, and -20 becomes 0.
        if (m_player) m_player->setPosition(std::max<qint64>(0, static_cast<qint64>(position)));
    }

private:
    // The file loaded, held while the player may read it: it outlives the
    // player, which lets it go first.
    shell::Descriptor m_file;
    std::unique_ptr<QAudioOutput> m_audio; // outlives the player that plays into it
    // Members are destroyed in reverse order of declaration, so the player goes first, then the
    // audio output, then the file. Keep it declared after both.
    std::unique_ptr<QMediaPlayer> m_player;
    int m_error = SoundNoError;
};

} // namespace

std::unique_ptr<SoundOutput> MakeQtSoundOutput() {
    return std::make_unique<QtSoundOutput>();
}

} // namespace vellumo::exercise
