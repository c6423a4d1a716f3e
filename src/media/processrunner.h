#pragma once
// The seam between the converter and the outside programs ffprobe and
// ffmpeg: the engine asks a runner to start a program with an argument list
// (never a shell line) and hears when it ends. Tests give the engine a
// runner of their own that scripts what the programs do.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace vellumo::media {

// A program is handed an opened file by the name the system gives it
// ("/proc/self/fd/N", shell::OpenedDescriptorName) in its arguments: the
// runner lets that program, and only it, inherit the descriptors its
// arguments name, so it opens the very file the converter holds. Where the
// kernel can (platform::FileConfinement), those files are all the program
// can reach besides the system's own: it reads each, and writes those
// opened for writing.
struct ProcessSpec {
    QString program; // full path of the program
    QStringList arguments;
    QString errorLogPath;       // standard error goes there ("" : discarded)
    bool captureOutput = false; // keep standard output for output()
};

class MediaProcess : public QObject {
    Q_OBJECT
public:
    virtual bool isRunning() const = 0;
    // Stops the program at once; no finished() follows.
    virtual void kill() = 0;
    virtual QByteArray output() const = 0;
    // Why the program was not let run: its confinement could not be set up
    // (platform::ConfinementFailureText, the system's cause, in French).
    // "" when it ran, or failed for another reason.
    virtual QString confinementRefused() const { return {}; }

signals:
    // Also sent, with normalExit false, when the program could not start,
    // its confinement refused among them.
    void finished(int exitCode, bool normalExit);
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    virtual std::unique_ptr<MediaProcess> start(const ProcessSpec& spec) = 0;
    // Full path of "ffmpeg" or "ffprobe".
    virtual QString toolPath(const QString& name) const;
    // Starts reading how long the media file at path lasts. The job's
    // finished() tells it ended: exit code 0 and the seconds, as text, in
    // output() when the file could be read. Here ffprobe reads it, from the
    // packets the file holds (DurationProbeSpec, PacketListSeconds).
    virtual std::unique_ptr<MediaProcess> startDurationRead(const QString& path);
};

// The media formats ffmpeg and ffprobe may read a file as, by the names of
// their readers: those of the files the program takes (mp3, ogg and ogv,
// wav, mp4, webm, flv). None of them names another file to read, as a
// playlist, a manifest, a concatenation list or a picture sequence does.
inline const QString kMediaReaders = QStringLiteral("mp3,ogg,wav,mov,matroska,flv");
// The input options and the input that hand ffmpeg or ffprobe the file at
// path (an opened file's "/proc/self/fd/N"): read through the file protocol
// alone, and only as one of kMediaReaders. Every program the converter
// starts on a file is given its file so.
QStringList MediaInput(const QString& path);

// The ffprobe command (ffprobe: its full path) that lists the entries asked
// ("packet=...") of the packets of the file at path, one packet a line; of
// those the intervals name (ffprobe's -read_intervals), or of all.
ProcessSpec PacketProbeSpec(const QString& ffprobe, const QString& path, const QString& entries,
                            const QString& intervals = {});
// The one that lists the times of the packets of the file at path.
ProcessSpec DurationProbeSpec(const QString& ffprobe, const QString& path);

// Runs the programs with QProcess, standard input from the null device; a
// program started so is killed when the program that started it dies. A
// program is started only confined where the kernel offers Landlock: rules
// that cannot be made start nothing, and a child that the kernel refuses to
// confine ends before it runs the program and tells why through a pipe of
// its own (confinementRefused). It
// reads the durations of mp3 and ogg files itself, in a worker thread
// (AudioFileSeconds), and has ffprobe read the others.
std::shared_ptr<ProcessRunner> DefaultProcessRunner();
// The tool beside the running program when present, else the one on PATH,
// else the bare name.
QString FindMediaTool(const QString& name);

} // namespace vellumo::media
