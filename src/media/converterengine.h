#pragma once
// The converter shared by Vellumo's converter window and Mutaflux: it sets
// up one request "path|formats", asks ffprobe for the file's properties,
// runs one ffmpeg per missing format in parallel, follows each one's
// progress file, finishes each row when its process ends, and then moves to
// the next request of the wait list. The windows only show its state and
// forward their buttons.
//
// A converted file is written under a partial name beside its source and
// renamed to its final name only when ffmpeg ended well, wrote it whole, the
// video outputs hold the bytes and the sound outputs' frames last the time
// ffmpeg reports it wrote (a full disk
// lets ffmpeg end well with a cut file, under a header that tells the
// whole). The source's own headers decide nothing: they only drive the
// progress bars. A failed or cancelled format leaves nothing behind and its
// request stays queued, and so does one whose source was replaced while it
// converted (its outputs are of the former file). A source that ffprobe cannot read at all leaves the
// queue. A failure never stops the run: it is logged, the run goes on with
// the next request, and the failures are told once, when the run stops; so
// is a finished request that the settings file could not let go. Report,
// progress and error files live in a private folder of this engine, which
// nothing else cleans; the folders of a run that was killed, and the
// partial outputs it was writing, are removed by the next engine.
//
// The source is opened when its request is set up, from the folder it was
// queued from, without following a link anywhere (HeldSource): a link, or a
// file that is not a regular file, is refused and told in the log, and its
// request leaves the queue. ffprobe and ffmpeg read the opened file, and
// the outputs are made, renamed and removed in the held folder. They may
// read it only as one of the media formats the program takes (MediaInput):
// a file of another kind, such as a playlist naming other files, is refused,
// told in the log, and leaves the queue as a file that cannot be read does.
// A program that could not be confined to its files (ProcessRunner) stops
// the whole file: nothing more of it is started, what it was writing is
// removed, and its request stays queued, told as the system's refusal, not
// as a fault of the file. A request the wait list does not hold (one file
// from the format check) is queued while it converts, so that a kill of
// the program leaves it waiting; stopped any other way, it leaves the list
// again, as it never was queued.

#include "media/conversion.h"
#include "media/heldsource.h"
#include "media/processrunner.h"
#include "platform/filewrite.h"
#include "shell/heldplace.h"
#include "shell/leftovers.h"

#include <QObject>
#include <QRect>
#include <QSet>
#include <QTimer>

#include <array>
#include <cmath>
#include <memory>

namespace vellumo::media {

class ConversionWaitList;

class ConverterEngine : public QObject {
    Q_OBJECT
public:
    enum class RowState { NotRequested, Pending, Done, Failed };
    struct Row {
        RowState state = RowState::NotRequested;
        int percent = 0;     // shown as "<percent>%"
        double fraction = 0; // part of the bar's full width, not bounded
        bool barVisible = false;
    };
    struct Buttons {
        bool start = false;     // "Lancer la conversion"
        bool cancel = false;    // "Annuler"
        bool terminate = false; // "Terminer"
    };

    explicit ConverterEngine(ConversionWaitList& waitList, std::shared_ptr<ProcessRunner> runner = {},
                             QObject* parent = nullptr);
    ~ConverterEngine() override;

    // Title of the questions and messages ("Vellumo", "VellumoConvert").
    void setTitle(const QString& title) { m_title = title; }
    void setProbeTimeout(int ms) { m_probeTimeout = ms; }
    void setPollInterval(int ms) { m_poll.setInterval(ms); }

    // The request being worked on; "" when none.
    const QString& conversionRequest() const { return m_request; }
    void setConversionRequest(const QString& request) { m_request = request; }
    // 0 not chosen, 1 one file at a time, 2 automatic.
    int conversionMode() const { return m_mode; }
    void setConversionMode(int mode) { m_mode = mode; }

    // Sets up the current request: logs it, marks its rows, starts the
    // probe. False (logged) when the request names no file or no target.
    bool SetUpCurrentItem() { return setUp(false); }
    // Starts one ffmpeg per pending row once the probe has ended. Refused
    // while this file converts; after "Annuler" the request is set up again
    // first.
    bool StartConversions();
    // Removes the finished request from the wait list and sets up the next
    // one (started at once in automatic mode). Empty rows are dropped.
    void NextQueueItem();

    // "Lancer la conversion": asks once for the automatic mode when several
    // files wait, then starts.
    void launch(const QRect& caller = {});
    // "Annuler": stops this file's processes and resets its rows; the
    // request stays current and queued.
    void cancel();
    // "Terminer" and closing: stops everything and removes the partial and
    // temporary files.
    void stop();
    // The current request stays in the wait list however its conversion
    // ends (the program quits while it converts).
    void keepQueued();

    bool isConverting() const { return m_converting; }
    bool isProbing() const { return static_cast<bool>(m_probe); }
    const QString& sourcePath() const { return m_source; }
    const QString& targetFormats() const { return m_formats; }
    const QString& durationText() const { return m_durationText; }
    double totalSeconds() const { return std::floor(m_sourceSeconds); }
    const QString& log() const { return m_log; }
    const Row& row(int i) const { return m_rows[i]; }
    const Buttons& buttons() const { return m_buttons; }
    QString privateFolder() const { return m_temp.path(); }
    QString progressPath(int row) const;
    // Where row's output is written until it takes its name: beside the
    // file, under a name of this conversion's own.
    QString partialPath(int row) const;
    ConversionWaitList& waitList() { return m_waitList; }

    // One poll of the progress files (the 500 ms timer).
    void PollProgress();

signals:
    void changed();
    void logAppended(const QString& text);
    void fileEnded(bool success);
    // Nothing further to set up: the wait list holds no request left to try.
    void queueFinished();

private:
    void appendLog(const QString& text);
    // startsAtOnce: ffmpeg starts right after, and its own output describes
    // the file; no probe is started to compete with it.
    bool setUp(bool startsAtOnce);
    void describeSource(const ProbeReport& report);
    void describeFromFfmpeg(int row, bool ended);
    bool startSilence(int row, const InputDescription& input);
    void startRow(int row, const QStringList& input);
    void PrepareTargets(const std::optional<ConversionRequestParts>& parts);
    void ProbeMedia();
    void probeEnded(bool timedOut, int exitCode, bool normalExit);
    void sourceUnreadable(const QStringList& why, bool refusedKind);
    // A program of this file was not let run unconfined: cause, the
    // system's (MediaProcess::confinementRefused).
    void unconfined(const QString& cause);
    void startProcesses();
    void rowFinished(int row, int exitCode, bool normalExit);
    void checkEnded(int row, int exitCode, bool normalExit);
    void settleRow(int row);
    void failRow(int row, const QString& why = {});
    bool sourceReplaced() const;
    void rowSettled(int row);
    bool noRowPending() const;
    void endFile();
    void finishFile(bool ok, const QString& failure, const QString& summary, bool leaves);
    void tellFailuresWhenIdle();
    void nextItem();
    bool isQueued();
    bool leaveQueue(QString* why = nullptr);
    void letGoQueuedHere();
    bool holdSource();
    void dropEmptyRows();
    void killAll();
    void removeRowFiles(int row);
    // Removes row's partial output, and its record with it.
    void removePartial(int row);
    QString partialName(int row) const;
    QString outputName(int row) const;
    // The partial output of row as ffmpeg is given it: the file made for it
    // in the held folder.
    QString partialOpenedName(int row) const;
    // A line ffmpeg wrote, naming the opened files it was given by the
    // paths the author knows.
    QString shownLine(const QString& line) const;
    QString errorLogPath(int row) const;
    QString probeLogPath() const;
    QString privateFile(const QString& name) const { return m_temp.path() + u'/' + name; }

    ConversionWaitList& m_waitList;
    std::shared_ptr<ProcessRunner> m_runner;
    QString m_title;
    // Its private folder in the program's temporary folder, held, for its
    // progress files and logs: recorded before it is made, like its partial
    // outputs, so that a start after a crash removes it.
    shell::RunFolder m_temp;
    QTimer m_poll;
    QTimer m_probeTimer;
    int m_probeTimeout = 15000;

    QString m_request;
    QString m_source;
    QString m_formats;
    bool m_valid = false;
    int m_mode = 0;
    QString m_durationText;
    double m_sourceSeconds = 0; // the exact duration, 0 when unknown
    int m_pollTicks = 0;
    QString m_log;
    std::array<Row, kTargetCount> m_rows{};
    std::array<std::unique_ptr<MediaProcess>, kTargetCount> m_processes;
    // The duration read in each finished output, and what it found: the
    // seconds, or -1 when the file could not be read.
    std::array<std::unique_ptr<MediaProcess>, kTargetCount> m_checks;
    std::array<bool, kTargetCount> m_checked{};
    std::array<double, kTargetCount> m_outputSeconds{};
    std::array<double, kTargetCount> m_written{}; // the seconds ffmpeg reports it wrote
    std::unique_ptr<MediaProcess> m_probe;        // set while the source's duration is awaited
    bool m_describedByFfmpeg = false;             // no probe: ffmpeg's own output describes the file
    bool m_described = false;
    std::array<bool, kTargetCount> m_silence{}; // the sound row of a file without sound: silence
    Buttons m_buttons;
    bool m_converting = false;
    bool m_needsSetUp = false;
    HeldSource m_held; // the source opened, in the folder it was queued from
    std::array<shell::Descriptor, kTargetCount> m_outputs; // the partial outputs made for ffmpeg
    std::array<quint64, kTargetCount> m_outputRecords{};   // their records in the journal
    QString m_partialMark;                                 // drawn for each start of the processes
    FileIdentity m_sourceIdentity;                         // the source as ffmpeg was given it
    bool m_diskFull = false;                               // a row of this file failed on a full disk
    bool m_runDiskFull = false;                            // so did one of this run, told at its end
    // The current request, added to the wait list when its conversion
    // started because the list did not hold it.
    QString m_queuedHere;
    QSet<QString> m_failed; // requests that failed in this run, kept queued
    QStringList m_runFailures;
    QStringList m_runKept; // converted, but still in the wait list
};

} // namespace vellumo::media
