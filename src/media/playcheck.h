#pragma once
// What the program's own players (Qt Multimedia) are handed. They read a
// file with demuxers of their own, which find its kind by its content and
// follow what a playlist or a manifest names (an HLS playlist behind an
// ID3 tag, in a file named .mp3, has them open the teacher's videos): a
// file is played only once the converter's ffprobe, under its format list
// and its confinement (MediaInput, ProcessRunner), has read it as one of
// the media formats the program takes and found a packet in it.

#include "media/processrunner.h"
#include "shell/heldplace.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace vellumo::media {

// The ffprobe command (ffprobe: its full path) that reads the first packet
// of the file at path as the converter reads a file.
ProcessSpec PlayCheckSpec(const QString& ffprobe, const QString& path);

class PlayCheck : public QObject {
    Q_OBJECT
public:
    explicit PlayCheck(std::shared_ptr<ProcessRunner> runner = {}, QObject* parent = nullptr);
    ~PlayCheck() override;

    // Starts checking the open file fd (the player is then handed that
    // very file, never a name): a check under way is dropped. The check
    // holds a descriptor of its own while it runs. Anything but a regular
    // file (a pipe, a device, a folder) is refused at once, unread.
    void start(int fd);
    void cancel();
    bool isRunning() const { return static_cast<bool>(m_probe); }

signals:
    // refusal: "" when the file may be played; else why not, in French.
    void ended(const QString& refusal);

private:
    void probeEnded(int exitCode, bool normalExit);

    std::shared_ptr<ProcessRunner> m_runner;
    std::unique_ptr<MediaProcess> m_probe;
    shell::Descriptor m_checked; // the file ffprobe reads, held while it does
    QTimer m_timeout;
};

} // namespace vellumo::media
