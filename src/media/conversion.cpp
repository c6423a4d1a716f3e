/*
 * Holds the text side of converting media with ffmpeg: the table of targets and their arguments,
 * the request string, and the readers of what the tools print. It starts no process and opens no
 * file. A request is parsed into flags indexed like the target table. Progress, error and probe
 * output become small result structures, with durations kept as text until DurationSeconds reads
 * them. The progress and input readers ignore an unfinished last line, so they can be given output
 * that is still growing.
 */
#include "media/conversion.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace vellumo::media {

const std::array<ConversionTarget, kTargetCount>& ConversionTargets() {
    // A clip's sound often starts after its picture. An mp3 holds no
    // timestamps and would drop that delay, an ogg would keep it as a first
    // timestamp: both start at 0 instead, the delay (and any gap) played as
    // silence, so the sound stays in step with the clip and its frames last
    // the time ffmpeg reports it wrote.
    static const QString sound = QStringLiteral("aresample=async=1:first_pts=0");
    // A row's position is the index TargetRow returns and the index into
    // ConversionRequestParts::rows, so reordering rows changes what a stored index means. The
    // table is built on the first call and the returned reference stays valid afterwards.
    static const std::array<ConversionTarget, kTargetCount> targets{{
        {QStringLiteral("mp3 :"),
         QStringLiteral("mp3"),
         {QStringLiteral("-vn"), QStringLiteral("-af"), sound, QStringLiteral("-acodec"),
          QStringLiteral("libmp3lame")}},
        {QStringLiteral("ogg :"),
         QStringLiteral("ogg"),
         {QStringLiteral("-vn"), QStringLiteral("-af"), sound, QStringLiteral("-acodec"),
          QStringLiteral("libvorbis")}},
        {QStringLiteral("mp4 :"),
         QStringLiteral("mp4"),
         {QStringLiteral("-vcodec"), QStringLiteral("libx264")}},
        {QStringLiteral("ogv :"),
         QStringLiteral("ogv"),
         {QStringLiteral("-vcodec"), QStringLiteral("libtheora"), QStringLiteral("-b:v"),
          QStringLiteral("900k"), QStringLiteral("-b:a"), QStringLiteral("128k")}},
        {QStringLiteral("webm :"), QStringLiteral("webm"), {QStringLiteral("-b"), QStringLiteral("1000k")}},
    }};
    return targets;
}

// The comparison is exact and case-sensitive: "mp3" gives 0, "MP3" gives -1 and so ends up among
// the unconvertible words of a request.
int TargetRow(const QString& extension) {
    for (int i = 0; i < kTargetCount; ++i)
        if (ConversionTargets()[i].extension == extension) return i;
    return -1;
}

// Also false for a request that parsed well but names no format from the table, since
// ParseConversionRequest accepts those.
bool ConversionRequestParts::anyTarget() const {
    for (bool r : rows)
        if (r) return true;
    return false;
}

namespace {

bool hasControl(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

} // namespace

std::optional<ConversionRequestParts> ParseConversionRequest(const QString& request) {
    // Exactly one bar is required, so the split into source and formats cannot be ambiguous.
    if (hasControl(request) || request.count(u'|') != 1) return std::nullopt;
    const qsizetype bar = request.indexOf(u'|');
    ConversionRequestParts parts;
    parts.source = request.left(bar);
    parts.formats = request.mid(bar + 1);
    if (parts.source.trimmed().isEmpty()) return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[,; ]+"));
    // For "clip.avi|mp3, ogg;flac", rows 0 and 1 are set and "flac" goes to unconvertible. A
    // format named twice sets the same flag again, and an unknown word is kept once, in order of
    // first appearance.
    for (const QString& word : parts.formats.split(separators, Qt::SkipEmptyParts)) {
        const int row = TargetRow(word);
        if (row >= 0)
            parts.rows[row] = true;
        else if (!parts.unconvertible.contains(word))
            parts.unconvertible << word;
    }
    return parts;
}

QString MakeConversionRequest(const QString& source, const QStringList& formats) {
    // A bar in the source would be taken for the separator when the request is parsed. The empty
    // string tells the caller that no request can be made.
    if (source.isEmpty() || source.contains(u'|') || hasControl(source)) return QString();
    return source + u'|' + formats.join(u',');
}

// Reads key=value lines from the top each time. Later values replace earlier ones, so text holding
// several progress blocks gives the state of the newest values.
ProgressState ParseProgress(const QByteArray& text) {
    ProgressState state;
    const qsizetype complete = text.lastIndexOf('\n');
    // What follows the last line end may still be being written: "out_time_us=12" could be the
    // start of a much larger number. Without any line end the default state is returned.
    if (complete < 0) return state;
    const QList<QByteArray> lines = text.left(complete).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1).trimmed();
        if (key == "progress") {
            // Each progress line overwrites the flag, so the last one decides.
            state.ended = value == "end";
        } else if (key == "total_size") {
            bool ok = false;
            const qint64 bytes = value.toLongLong(&ok);
            // A value that is no number, such as "N/A", leaves the last known size in place.
            if (ok && bytes >= 0) state.totalSize = bytes;
        } else if (key == "out_time_us") {
            bool ok = false;
            const qint64 us = value.toLongLong(&ok);
            if (!ok) continue; // "N/A"
            // Microseconds to seconds: 2500000 gives 2.5. A time before zero counts as 0 but still
            // sets hasTime.
            state.seconds = us > 0 ? ClampSeconds(double(us) / 1e6) : 0;
            state.hasTime = true;
        } else if (key == "out_time") {
            // HH:MM:SS.ffffff, possibly negative at the very start
            const QList<QByteArray> parts = value.split(':');
            if (parts.size() != 3) continue;
            bool okH = false, okM = false, okS = false;
            const qint64 h = parts[0].toLongLong(&okH);
            const qint64 m = parts[1].toLongLong(&okM);
            const double s = parts[2].toDouble(&okS);
            if (!okH || !okM || !okS) continue;
            // The sign is looked for in the text because "-00:00:00.02" has hours that parse as
            // plain 0, which would lose it.
            const bool negative = value.startsWith('-');
            // "00:01:02.5" gives 62.5. This key and out_time_us fill the same field, so the later
            // line wins.
            state.seconds = negative ? 0 : ClampSeconds(double(h) * 3600 + double(m) * 60 + s);
            state.hasTime = true;
        }
    }
    return state;
}

bool ReportsWriteFailure(const QByteArray& errorOutput) {
    // The muxer's own words, in the releases the converter has met.
    static const char* const kSigns[] = {
        "Error writing trailer",         "Error closing file",
        "av_interleaved_write_frame():", "Error submitting a packet to the muxer",
        "Error muxing a packet",         "No space left on device"};
    // One phrase anywhere in the output is enough, and the match is case-sensitive.
    return std::any_of(std::begin(kSigns), std::end(kSigns),
                       [&](const char* sign) { return errorOutput.contains(sign); });
}

// "No space left on device" also makes ReportsWriteFailure true, so a caller that wants to tell a
// full disk apart has to ask this as well.
bool ReportsFullDisk(const QByteArray& errorOutput) {
    return errorOutput.contains("No space left on device") || errorOutput.contains("Disk quota exceeded");
}

bool ReportsRefusedKind(const QByteArray& errorOutput) {
    // "Format not on whitelist", "Protocol 'http' not on whitelist".
    return errorOutput.contains("not on whitelist");
}

// Rounds to the nearest percent, halves up: 1 of 8 seconds is 12.5 and gives 13. An unknown
// length, given as 0, yields 0. The result is not capped: 11 of 10 seconds gives 110.
int ProgressPercent(qint64 elapsedSeconds, double totalSeconds) {
    if (totalSeconds <= 0) return 0;
    return int(std::floor(double(elapsedSeconds) * 100.0 / totalSeconds + 0.5));
}

// Goes through the probe's sections in order, with two flags remembering how far it has come. Log
// lines are added in the order the keys appear.
ProbeReport ParseProbeReport(const QString& text) {
    ProbeReport report;
    bool secondStream = false;
    bool formatSection = false;
    const QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        QString value;
        if (eq >= 0) {
            const qsizetype next = line.indexOf(u'=', eq + 1);
            value = next < 0 ? line.mid(eq + 1) : line.mid(eq + 1, next - eq - 1);
        }
        // From the second stream on, codec names are left out, so the type logged is the first
        // stream's. Width and height are still taken from any stream.
        if (key == QLatin1String("index") && value == QLatin1String("1")) secondStream = true;
        if (line == QLatin1String("[FORMAT]")) formatSection = true;
        if (key == QLatin1String("width"))
            report.logLines << QStringLiteral("  Largeur : ") + value;
        else if (key == QLatin1String("height"))
            report.logLines << QStringLiteral("  Hauteur : ") + value;
        else if (key == QLatin1String("display_aspect_ratio"))
            report.logLines << QStringLiteral("  Format d'image : ") + value;
        else if (key == QLatin1String("filename"))
            report.logLines << QStringLiteral("  Nom DOS : ") + value;
        else if (key == QLatin1String("size"))
            report.logLines << QStringLiteral("  Taille : ") + value + QStringLiteral(" octets");
        else if (key == QLatin1String("codec_long_name") && !secondStream)
            report.logLines << QStringLiteral("  Type : ") + value;
        // Streams may carry duration lines of their own; waiting for [FORMAT] takes the one for
        // the whole file. The text is kept as it stands, even when it is no number.
        if (formatSection && line.startsWith(QLatin1String("duration="))) report.duration = line.mid(9);
    }
    return report;
}

namespace {

// The fields of a stream's description, split at the commas that stand
// outside brackets: "yuv420p(tv, bt709)" stays one field.
QStringList describedFields(const QString& text) {
    // At least one field is returned, even for empty text, which is why ParseFfmpegInput may read
    // fields[0] unchecked. A closing bracket without an opening one is ignored, so depth stays at
    // 0 or above.
    QStringList fields;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if (c == u',' && depth == 0) {
            fields << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    fields << text.mid(start).trimmed();
    return fields;
}

} // namespace

InputDescription ParseFfmpegInput(const QByteArray& errorOutput) {
    // Works in stages: skip everything up to the "Input #0," line, read the indented lines below
    // it, and stop at the first line without indent. Until that line arrives, complete stays false
    // and the description may still lack streams.
    InputDescription d;
    // Lines are whole once their end is written; progress lines end in CR.
    const qsizetype whole = std::max(errorOutput.lastIndexOf('\n'), errorOutput.lastIndexOf('\r'));
    if (whole < 0) return d;
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    // Stream lines stand two or four blanks in (four inside a program);
    // metadata lines further in, so a tag cannot pass for a stream.
    static const QRegularExpression stream(
        QStringLiteral("^ {2}(?: {2})?Stream #0:\\d+[^:]*: (Video|Audio|Subtitle|Data|Attachment): (.*)$"));
    // Removes the container's tag but keeps the profile: "h264 (High) (avc1 / 0x31637661)" becomes
    // "h264 (High)".
    static const QRegularExpression codecTag(QStringLiteral("\\s*\\([^()]* / 0x[0-9A-Fa-f]+\\)"));
    // Anchored to the start of a field, so a hexadecimal tag such as 0x31637661 inside brackets is
    // not taken for a picture size.
    static const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)"));
    static const QRegularExpression aspect(QStringLiteral("DAR (\\d+:\\d+)"));
    bool first = true;
    for (const QString& line : QString::fromUtf8(errorOutput.left(whole)).split(breaks, Qt::SkipEmptyParts)) {
        if (!d.opened) {
            d.opened = line.startsWith(QLatin1String("Input #0,"));
            continue;
        }
        if (!line.startsWith(u' ')) {
            d.complete = true; // "Stream mapping:", "Output #0", a message
            break;
        }
        if (line.startsWith(QLatin1String("  Duration: "))) {
            // The prefix is 12 characters long. "00:01:02.50, start: 0.000000" is cut at the comma
            // and stored as "62.50"; "N/A" does not split into three parts and leaves the duration
            // unset.
            const QStringList hms = line.mid(12).section(u',', 0, 0).trimmed().split(u':');
            bool okH = false, okM = false, okS = false;
            const double seconds = hms.size() == 3 ? hms[0].toInt(&okH) * 3600.0 + hms[1].toInt(&okM) * 60.0 +
                                                         QLocale::c().toDouble(hms[2], &okS)
                                                   : 0;
            if (okH && okM && okS) d.report.duration = QString::number(seconds, 'f', 2);
            continue;
        }
        const QRegularExpressionMatch m = stream.match(line);
        if (!m.hasMatch()) continue;
        const QStringList fields = describedFields(m.captured(2));
        // The first stream gives the type whatever its kind, as in ParseProbeReport.
        if (first)
            d.report.logLines << QStringLiteral("  Type : ") + QString(fields[0]).remove(codecTag).trimmed();
        first = false;
        if (m.captured(1) == QLatin1String("Audio")) d.hasSound = true;
        if (m.captured(1) != QLatin1String("Video")) continue;
        // The size has no fixed position among the fields, so each is tried in turn. In "640x360
        // [SAR 1:1 DAR 16:9]" the aspect ratio shares the size's field, hence the second search
        // there. The break leaves one size per video stream.
        for (const QString& field : fields) {
            const QRegularExpressionMatch wh = size.match(field);
            if (!wh.hasMatch()) continue;
            d.report.logLines << QStringLiteral("  Largeur : ") + wh.captured(1)
                              << QStringLiteral("  Hauteur : ") + wh.captured(2);
            if (const QRegularExpressionMatch dar = aspect.match(field); dar.hasMatch())
                d.report.logLines << QStringLiteral("  Format d'image : ") + dar.captured(1);
            break;
        }
    }
    return d;
}

// Keeps seconds between 0 and kLongestSeconds. FormatDuration casts to a whole number right after
// this, and casting a NaN would be undefined.
double ClampSeconds(double seconds) {
    if (!(seconds > 0)) return 0; // negative, zero or not a number
    return std::min(seconds, kLongestSeconds);
}

// Reads with the C locale, so the point is the decimal sign whatever the user's settings.
// Unreadable text gives 0, the same as a missing duration.
double DurationSeconds(const QString& duration) {
    bool ok = false;
    const double value = QLocale::c().toDouble(duration.trimmed(), &ok);
    return ok ? ClampSeconds(value) : 0;
}

double WholeSeconds(const QString& duration) {
    return std::floor(DurationSeconds(duration));
}

QString FormatDuration(double totalSeconds) {
    // The fraction is dropped, not rounded: 3725.9 gives "01:02:05". Hours are not carried over
    // into days.
    const qint64 total = qint64(ClampSeconds(totalSeconds));
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(total / 3600) + u':' + two(total % 3600 / 60) + u':' + two(total % 60);
}

// Measures each stream from its earliest packet start to its latest packet end and returns the
// longest span. Packets at 1.0 and 3.0 lasting 0.5 each give 3.5 - 1.0 = 2.5, so a late start adds
// nothing. The result is -1 when no line holds both a stream and a time.
double PacketListSeconds(const QByteArray& list) {
    struct Span {
        double first = 0, last = 0;
    };
    QMap<int, Span> streams;
    for (const QByteArray& line : list.split('\n')) {
        int stream = -1;
        double at = -1, duration = 0;
        bool hasAt = false;
        for (const QByteArray& field : line.trimmed().split('|')) {
            const qsizetype eq = field.indexOf('=');
            if (eq < 0) continue;
            const QByteArray key = field.left(eq);
            bool ok = false;
            if (key == "stream_index") {
                // A count written in figures: a fraction, an exponent or a
                // number beyond an int names no stream of a real file.
                const int index = field.mid(eq + 1).toInt(&ok);
                // A refused index becomes -1, which makes the check after the fields skip the
                // whole line.
                stream = ok ? index : -1;
                continue;
            }
            const double value = field.mid(eq + 1).toDouble(&ok);
            // "N/A", and times no file lasts: sums of such would overflow.
            if (!ok || !(std::abs(value) <= kLongestSeconds)) continue;
            // The presentation time wins whichever order the two come in: it overwrites a decoding
            // time, while a decoding time is taken only when nothing is there yet.
            if (key == "pts_time" || (key == "dts_time" && !hasAt)) {
                at = value;
                hasAt = true;
            } else if (key == "duration_time")
                duration = std::max(value, 0.0);
        }
        if (stream < 0 || !hasAt) continue;
        const auto found = streams.find(stream);
        if (found == streams.end())
            streams.insert(stream, Span{at, at + duration});
        else {
            // Packets may be listed out of presentation order, so both ends are widened rather
            // than trusting the first and last lines.
            found->first = std::min(found->first, at);
            found->last = std::max(found->last, at + duration);
        }
    }
    double seconds = -1;
    for (const Span& span : streams)
        seconds = std::max(seconds, span.last - span.first);
    // Times may be negative, so a span can exceed the limit even though each time is within it.
    return std::min(seconds, kLongestSeconds);
}

} // namespace vellumo::media
