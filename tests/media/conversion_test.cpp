// Readers of what ffmpeg and ffprobe write, and the request text.
#include "media/conversion.h"

#include <gtest/gtest.h>

using namespace vellumo::media;

namespace {

// The rows pin which time wins: the newest complete one, whether it comes from out_time_us or
// out_time. ffmpeg's out_time_ms also holds microseconds, so 90500000 there is 90.5 s; read as
// milliseconds it would give 90500 s.
TEST(Progress, ReadByKey) {
    struct Case {
        const char* name;
        QByteArray text;
        qint64 elapsed; // whole seconds
        double seconds; // exact
        // Tells a known time of zero from no time at all: the negative start gives 0 with true,
        // the N/A block gives 0 with false.
        bool hasTime;
        // True only once a whole progress=end line has been read.
        bool ended;
    };
    // A block as ffmpeg 5.1 writes it: out_time is followed by speed.
    const QByteArray block51 = "frame=45\nfps=0.00\nstream_0_0_q=-0.0\nbitrate=N/A\ntotal_size=4096\n"
                               "out_time_us=90500000\nout_time_ms=90500000\nout_time=00:01:30.500000\n"
                               "dup_frames=0\ndrop_frames=0\nspeed=3.01x\nprogress=continue\n";
    // Rows that append to block51 show what a later block changes and what it leaves. The
    // half-written rows stand for a read that lands while ffmpeg is still writing:
    // "out_time_us=17" without its newline must not replace 90.5 s by 17 microseconds.
    const std::vector<Case> cases = {
        {"layout without speed",
         "bitrate=N/A\nout_time=00:01:30.500000\ndup_frames=0\ndrop_frames=0\nprogress=continue\n", 90, 90.5,
         true, false},
        {"ffmpeg 5.1 block", block51, 90, 90.5, true, false},
        {"newest block wins",
         block51 + "out_time_us=120000000\nout_time=00:02:00.000000\nspeed=3x\nprogress=continue\n", 120,
         120.0, true, false},
        {"end", block51 + "out_time_us=179000000\nout_time=00:02:59.000000\nspeed=3x\nprogress=end\n", 179,
         179.0, true, true},
        {"out_time alone, just short of a second", "out_time=00:02:59.999999\nprogress=end\n", 179,
         179.999999, true, true},
        {"out_time_us alone, just short of a second", "out_time_us=179999999\nprogress=end\n", 179,
         179.999999, true, true},
        {"not available yet", "out_time_us=N/A\nout_time_ms=N/A\nout_time=N/A\nprogress=continue\n", 0, 0,
         false, false},
        {"N/A after a time keeps it", block51 + "out_time_us=N/A\nout_time=N/A\nprogress=continue\n", 90,
         90.5, true, false},
        {"negative start", "out_time_us=-23220\nout_time=-00:00:00.023220\nprogress=continue\n", 0, 0, true,
         false},
        {"half-written last line", block51 + "out_time_us=17", 90, 90.5, true, false},
        {"half-written end", block51 + "progress=en", 90, 90.5, true, false},
        {"empty", "", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        const ProgressState p = ParseProgress(c.text);
        // Whole seconds are cut, not rounded: 179.999999 stays 179, where rounding would show 180
        // before that second is reached.
        EXPECT_EQ(p.wholeSeconds(), c.elapsed) << c.name;
        EXPECT_DOUBLE_EQ(p.seconds, c.seconds) << c.name;
        EXPECT_EQ(p.hasTime, c.hasTime) << c.name;
        EXPECT_EQ(p.ended, c.ended) << c.name;
    }
    // The bytes written: the newest known count, unknown without one.
    EXPECT_EQ(ParseProgress(block51).totalSize, 4096);
    // A later total_size replaces the 4096 of the first block.
    EXPECT_EQ(ParseProgress(block51 + "total_size=8192\nprogress=end\n").totalSize, 8192);
    // N/A does not erase a count already known, as with the times above.
    EXPECT_EQ(ParseProgress(block51 + "total_size=N/A\nprogress=end\n").totalSize, 4096);
    // -1 keeps an unknown size apart from an output of zero bytes.
    EXPECT_EQ(ParseProgress("out_time_us=1000000\nprogress=end\n").totalSize, -1);
    // Arguments are the seconds done, then the full duration: 90 of 180 is 50.
    EXPECT_EQ(ProgressPercent(90, 180), 50);
    EXPECT_EQ(ProgressPercent(1, 8), 13); // 12.5 goes up
    // Not capped at 100: 200 / 180 is 111.1 %, given as 111. A caller that needs a full bar at
    // most has to limit it itself.
    EXPECT_EQ(ProgressPercent(200, 180), 111);
    // An unknown duration reaches this as 0 and gives 0 % instead of a division by zero.
    EXPECT_EQ(ProgressPercent(5, 0), 0);
}

// Captured from Debian's ffprobe 5.1 for a 160x120 H.264 + AAC clip (the
// lines the reader ignores shortened).
const char* const kMp4Report = R"([STREAM]
index=0
codec_name=h264
codec_long_name=H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10
profile=High
codec_type=video
width=160
height=120
sample_aspect_ratio=1:1
display_aspect_ratio=4:3
duration=1.000000
TAG:encoder=Lavc59.37.100 libx264
[/STREAM]
[STREAM]
index=1
codec_name=aac
codec_long_name=AAC (Advanced Audio Coding)
duration=1.000000
[/STREAM]
[FORMAT]
filename=/tmp/a b/clip.mp4
nb_streams=2
format_name=mov,mp4,m4a,3gp,3g2,mj2
duration=125.480000
size=10533
bit_rate=84264
TAG:major_brand=isom
[/FORMAT]
)";

// The captured report gives 1 s for its streams and 125.48 s for the file, so a reader that takes
// the duration from the wrong section fails here.
TEST(ProbeReport, LogLinesAndDuration) {
    const ProbeReport r = ParseProbeReport(QString::fromUtf8(kMp4Report));
    // Order and labels are compared exactly. The AAC stream adds no line of its own, and the space
    // in the file's path is kept.
    EXPECT_EQ(r.logLines, (QStringList{"  Type : H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10",
                                       "  Largeur : 160", "  Hauteur : 120", "  Format d'image : 4:3",
                                       "  Nom DOS : /tmp/a b/clip.mp4", "  Taille : 10533 octets"}));
    // The duration stays the text ffprobe wrote; WholeSeconds turns it into a number, so "N/A" or
    // an empty value can pass through the report unharmed.
    EXPECT_EQ(r.duration, QStringLiteral("125.480000"));
    EXPECT_EQ(WholeSeconds(r.duration), 125);
    // 125 s is 2 x 60 + 5.
    EXPECT_EQ(FormatDuration(WholeSeconds(r.duration)), QStringLiteral("00:02:05"));

    struct Case {
        const char* duration;
        double seconds;
        const char* shown;
    };
    // Text that is no number and negative values count as 0. Hours may exceed two digits: 362439 s
    // is 100 x 3600 + 40 x 60 + 39. The clamp, 3599999 s, is the last second that fits three
    // digits of hours.
    for (const Case& c : std::vector<Case>{{"0.800000", 0, "00:00:00"},
                                           {"N/A", 0, "00:00:00"},
                                           {"", 0, "00:00:00"},
                                           {"362439.5", 362439, "100:40:39"},
                                           // forged: clamped, never out of an integer's range
                                           {"1e30", 3599999, "999:59:59"},
                                           {"-5", 0, "00:00:00"}}) {
        // The stream's 9 s is a decoy: an absent or unreadable file duration must give 0, not fall
        // back to the stream's.
        const QString report =
            QStringLiteral("[STREAM]\nindex=0\nduration=9.0\n[/STREAM]\n[FORMAT]\nduration=") +
            QLatin1String(c.duration) + QStringLiteral("\n[/FORMAT]\n");
        const ProbeReport p = ParseProbeReport(report);
        EXPECT_EQ(WholeSeconds(p.duration), c.seconds) << c.duration;
        EXPECT_EQ(FormatDuration(WholeSeconds(p.duration)), QLatin1String(c.shown)) << c.duration;
    }
}

TEST(Request, ParseTable) {
    struct Case {
        QString request;
        bool valid;
        // One flag per conversion target, in the table's fixed order: ogg is index 1, mp4 2, ogv 3
        // and webm 4. A change of that order breaks these rows.
        std::array<bool, kTargetCount> rows;
        // Formats asked for that get no row, spelled and ordered as in the request.
        QStringList unconvertible;
    };
    // A request is valid when it has a source and exactly one bar, even if it names no usable
    // format: "/m/clip.mp4|" parses with no row set. Spaces around a format are dropped, as " mp4
    // " shows.
    const std::vector<Case> cases = {
        {"/m/chant.mp3|ogg,wav", true, {false, true, false, false, false}, {"wav"}},
        {"/m/clip.mp4|webm,ogv", true, {false, false, false, true, true}, {}},
        {"/m/clip.flv|webm, mp4 ,ogv", true, {false, false, true, true, true}, {}},
        {"/m/clip.mp4|MP4,avi", true, {}, {"MP4", "avi"}},
        {"/m/clip.mp4|", true, {}, {}},
        {"*", false, {}, {}},
        {"", false, {}, {}},
        {"|ogg", false, {}, {}},
        {"/m/a|b.mp3|ogg", false, {}, {}},
        {"/m/a\nb.mp3|ogg", false, {}, {}},
    };
    for (const Case& c : cases) {
        const auto parts = ParseConversionRequest(c.request);
        // Stops the test on a mismatch, since the lines below read the parsed value.
        ASSERT_EQ(parts.has_value(), c.valid) << qPrintable(c.request);
        if (!parts) continue;
        EXPECT_EQ(parts->rows, c.rows) << qPrintable(c.request);
        EXPECT_EQ(parts->unconvertible, c.unconvertible) << qPrintable(c.request);
    }
    EXPECT_EQ(MakeConversionRequest("/m/a.mp3", {"ogg", "wav"}), QStringLiteral("/m/a.mp3|ogg,wav"));
    // The bar separates file from formats, so a name holding one could not be read back; the empty
    // result is the refusal, matching the parser's above.
    EXPECT_TRUE(MakeConversionRequest("/m/a|b.mp3", {"ogg"}).isEmpty());
    // A line break in the name would split the request's line in the settings file.
    EXPECT_TRUE(MakeConversionRequest("/m/a\r.mp3", {"ogg"}).isEmpty());
}

} // namespace

// ffprobe's packet list as a damaged or crafted file makes it: a value no
// real file gives is read as absent, and the length is always a number of
// seconds the program can show (-1 when no packet has a time).
TEST(PacketList, HostileValuesAreReadAsAbsent) {
    // Length runs from the earliest start to the latest end within a stream, and the longest
    // stream counts: "plain" gives 3.0 + 0.5 - 1.0 = 2.5. Only the bad value is dropped: an
    // infinite duration after a good time of 5 leaves a length of 0, not -1.
    const struct Case {
        const char* name;
        const char* list;
        double seconds;
    } cases[] = {
        {"plain",
         "stream_index=0|pts_time=1.0|duration_time=0.5\nstream_index=0|pts_time=3.0|duration_time=0.5", 2.5},
        {"longest stream",
         "stream_index=0|pts_time=0|duration_time=1\nstream_index=1|pts_time=0|duration_time=4", 4},
        {"no time", "stream_index=0|pts_time=N/A|dts_time=N/A|duration_time=0.02", -1},
        {"stream beyond any number", "stream_index=1e25|pts_time=1|duration_time=2", -1},
        {"stream beyond an int", "stream_index=2147483648|pts_time=1|duration_time=2", -1},
        {"stream far below", "stream_index=-1e25|pts_time=1|duration_time=2", -1},
        {"stream not a count", "stream_index=1.5|pts_time=1|duration_time=2", -1},
        {"stream in hexadecimal", "stream_index=0x1|pts_time=1|duration_time=2", -1},
        {"stream not a number", "stream_index=nan|pts_time=1|duration_time=2", -1},
        {"time beyond any file",
         "stream_index=0|pts_time=1|duration_time=2\nstream_index=0|pts_time=1e308|duration_time=1e308", 2},
        {"times at both ends",
         "stream_index=0|pts_time=-1e308|duration_time=1\nstream_index=0|pts_time=1e308|duration_time=1", -1},
        {"infinite times", "stream_index=0|pts_time=inf|duration_time=inf\nstream_index=0|dts_time=-inf", -1},
        {"infinite duration", "stream_index=0|pts_time=5|duration_time=inf", 0},
        {"span longer than any file",
         "stream_index=0|pts_time=-3000000|duration_time=0\nstream_index=0|pts_time=3000000|duration_time=0",
         kLongestSeconds},
        {"empty fields", "stream_index=|pts_time=|duration_time=\n|||==|", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double seconds = PacketListSeconds(QByteArray(c.list));
        // Checked apart from the expected value so that the range holds whatever a row expects;
        // NaN fails it too, as it compares false with everything here.
        EXPECT_TRUE(seconds == -1 || (seconds >= 0 && seconds <= kLongestSeconds)) << seconds;
        EXPECT_DOUBLE_EQ(seconds, c.seconds);
    }
}
