#pragma once
// What the converter works with, free of processes: the five target
// formats, the request text "path|formats", and the readers of what ffprobe
// and ffmpeg write.

#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <optional>

namespace vellumo::media {

struct ConversionTarget {
    QString caption;     // "ogg :"
    QString extension;   // "ogg"
    QStringList options; // ffmpeg arguments that pick the codecs
};
inline constexpr int kTargetCount = 5;
// mp3, ogg, mp4, ogv, webm: row i of the converter windows. The audio
// targets carry no picture: a cover picture in an mp3 would otherwise
// become a video track.
const std::array<ConversionTarget, kTargetCount>& ConversionTargets();
int TargetRow(const QString& extension); // -1 for none

// A request split into its parts. Only the five targets are converted;
// "wav" (expected beside mp3 files, produced by no target) and unknown
// words are kept apart so they can be reported.
struct ConversionRequestParts {
    QString source;
    QString formats;                       // the text after "|"
    std::array<bool, kTargetCount> rows{}; // requested targets
    QStringList unconvertible;             // named but not one of the five
    bool anyTarget() const;
};
// nullopt for a text that is no request: no "|", more than one "|", an
// empty source or a control character (a name with a line break or "|"
// could forge or split requests).
std::optional<ConversionRequestParts> ParseConversionRequest(const QString& request);
// "path|fmt,fmt", or "" when the path cannot be part of a request.
QString MakeConversionRequest(const QString& source, const QStringList& formats);

// The newest progress that ffmpeg's -progress file shows.
struct ProgressState {
    double seconds = 0; // the newest complete time
    bool hasTime = false;
    bool ended = false;    // "progress=end" seen
    qint64 totalSize = -1; // the bytes ffmpeg wrote into the output ("total_size"), -1 when unknown
    // Its whole seconds, which the progress bars show.
    qint64 wholeSeconds() const { return qint64(std::floor(seconds)); }
};
// Read by key from complete lines only, so a half-written last line and
// extra keys ("speed=") change nothing; "N/A" times are skipped and a
// negative time counts as 0.
ProgressState ParseProgress(const QByteArray& text);
// Whether ffmpeg's error output tells that it could not write its output
// whole: on a full disk ffmpeg may still end with exit code 0, saying so only
// there.
bool ReportsWriteFailure(const QByteArray& errorOutput);
// Whether ffmpeg's error output blames a full disk (or a spent quota).
bool ReportsFullDisk(const QByteArray& errorOutput);
// Whether ffmpeg's or ffprobe's error output tells that the file is of a
// kind it was not allowed to read it as (a playlist, a manifest...), or
// named another file to read in a way it was not allowed to.
bool ReportsRefusedKind(const QByteArray& errorOutput);

// What tells a file from another put there in its place (HeldSource): the
// file itself (device and inode), its size and its modification time.
struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Percent of the whole, to the nearest unit, halves up; not bounded.
int ProgressPercent(qint64 elapsedSeconds, double totalSeconds);

// What the converter logs of ffprobe's -show_format -show_streams report.
struct ProbeReport {
    QStringList logLines; // "  Largeur : 160", ... in the report's order
    QString duration;     // the format section's duration value, "" when none
};
ProbeReport ParseProbeReport(const QString& text);
// What ffmpeg writes of its input on its error output before it converts:
// the lines of the log that ffprobe's report gives of the streams (the
// first stream's codec as ffmpeg names it, then each picture's size and
// shape) and the duration, so that a file started at once needs no probe
// beside ffmpeg. Nom DOS and Taille are the caller's: ffmpeg does not give
// them.
struct InputDescription {
    bool opened = false;   // ffmpeg could read the input's streams ("Input #0")
    bool complete = false; // the description is written whole
    bool hasSound = false; // an audio stream
    ProbeReport report;
};
InputDescription ParseFfmpegInput(const QByteArray& errorOutput);
// The longest duration the converter takes as true, 999:59:59: a file that
// claims more (a forged "duration=1e30") is shown and followed as this long.
inline constexpr double kLongestSeconds = 999 * 3600 + 59 * 60 + 59;
// seconds within 0 .. kLongestSeconds; 0 for a negative value or no number.
double ClampSeconds(double seconds);
// A duration text read with "." as decimal point, clamped; 0 when it is no
// number.
double DurationSeconds(const QString& duration);
// Its whole seconds.
double WholeSeconds(const QString& duration);
// "hh:mm:ss", each at least two digits.
QString FormatDuration(double totalSeconds);
// How long a file lasts from ffprobe's list of its packets, one per line
// ("stream_index=0|pts_time=1.2|dts_time=1.2|duration_time=0.02|"): the
// longest stream, from its first packet's start to its last one's end, at
// most kLongestSeconds; -1 when no packet has a time. A field whose value
// no real file gives (a stream number that is no int, a time beyond
// kLongestSeconds) is read as absent.
double PacketListSeconds(const QByteArray& list);

} // namespace vellumo::media
