// The duration the converter reads in what ffmpeg wrote, before it gives an
// output its final name: the default runner reads mp3 and ogg itself, a
// runner of its own has ffprobe read everything; both on real files whole,
// cut short, and not media at all, and each against the other.
#include "media/processrunner.h"
#include "mediafixtures.h"
#include "shell/heldplace.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace vellumo::media;
using namespace vellumo::testing;

namespace {

// Starts the real programs but has no reader of its own: ffprobe reads all.
class ProbeOnlyRunner : public ProcessRunner {
public:
    std::unique_ptr<MediaProcess> start(const ProcessSpec& spec) override {
        return DefaultProcessRunner()->start(spec);
    }
};

struct Read {
    bool ended = false;
    int code = -1;
    double seconds = -1;
};

// The file is handed opened for writing, as the converter hands the outputs
// it made: a program started on it reaches nothing else.
Read readDuration(ProcessRunner& runner, const QString& path) {
    const vellumo::shell::Descriptor written(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC));
    const std::unique_ptr<MediaProcess> job =
        runner.startDurationRead(written.valid() ? vellumo::shell::OpenedDescriptorName(written.fd) : path);
    QSignalSpy finished(job.get(), &MediaProcess::finished);
    Read read;
    read.ended = finished.wait(60000);
    if (!read.ended) return read;
    read.code = finished.at(0).at(0).toInt();
    bool ok = false;
    const double value = job->output().toDouble(&ok);
    if (ok) read.seconds = value;
    return read;
}

// The first half of the bytes of from, as a disk that filled up would leave it.
void writeFirstHalf(const QString& from, const QString& to) {
    QFile in(from), out(to);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QByteArray all = in.readAll();
    out.write(all.left(all.size() / 2));
}

} // namespace

TEST(DurationRead, BothReadersTellWhatTheFileReallyHolds) {
    QTemporaryDir dir;
    const auto file = [&dir](const QString& name) { return dir.filePath(name); };
    const auto ffmpeg = [&file](const char* from, QStringList options, const char* to) {
        return RunFfmpeg(QStringList{QStringLiteral("-i"), file(QString::fromUtf8(from))}
                         << options << file(QString::fromUtf8(to)));
    };
    ASSERT_EQ(MakeClip(file(QStringLiteral("clip.mp4")), 4), QString());
    ASSERT_EQ(MakeTone(file(QStringLiteral("chant.mp3")), 4), QString());
    ASSERT_EQ(ffmpeg("chant.mp3", {QStringLiteral("-acodec"), QStringLiteral("libvorbis")}, "chant.ogg"),
              QString());
    // MPEG-2 and MPEG-2.5 frames, mono.
    ASSERT_EQ(
        ffmpeg("chant.mp3",
               {QStringLiteral("-ar"), QStringLiteral("22050"), QStringLiteral("-ac"), QStringLiteral("1")},
               "chant-22050.mp3"),
        QString());
    ASSERT_EQ(ffmpeg("chant.mp3", {QStringLiteral("-ar"), QStringLiteral("8000")}, "chant-8000.mp3"),
              QString());
    ASSERT_EQ(ffmpeg("clip.mp4", {QStringLiteral("-b"), QStringLiteral("200k")}, "clip.webm"), QString());
    ASSERT_EQ(ffmpeg("clip.mp4", {QStringLiteral("-vcodec"), QStringLiteral("libtheora")}, "clip.ogv"),
              QString());
    for (const QString& name :
         {QStringLiteral("chant.mp3"), QStringLiteral("chant.ogg"), QStringLiteral("clip.webm")})
        writeFirstHalf(file(name), file(QString(name).replace(u'.', QLatin1String("-half."))));
    // The mp3's header still says 4 s: ffmpeg wrote it before the data.
    ASSERT_GT(ProbeFacts(file(QStringLiteral("chant-half.mp3"))).duration, 3.9);
    {
        QFile text(file(QStringLiteral("notes.mp3")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Ceci n'est pas un son.\n");
    }

    enum class Expect { Whole, Half, Unreadable };
    const struct {
        const char* name;
        Expect expect;
    } cases[] = {
        {"chant.mp3", Expect::Whole},       {"chant.ogg", Expect::Whole},
        {"chant-22050.mp3", Expect::Whole}, {"chant-8000.mp3", Expect::Whole},
        {"clip.mp4", Expect::Whole},        {"clip.webm", Expect::Whole},
        {"clip.ogv", Expect::Whole},        {"chant-half.mp3", Expect::Half},
        {"chant-half.ogg", Expect::Half},   {"clip-half.webm", Expect::Half},
        {"notes.mp3", Expect::Unreadable},  {"absent.ogg", Expect::Unreadable},
    };
    ProbeOnlyRunner probe;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read own = readDuration(*DefaultProcessRunner(), file(QString::fromUtf8(c.name)));
        const Read byProbe = readDuration(probe, file(QString::fromUtf8(c.name)));
        for (const Read& read : {own, byProbe}) {
            ASSERT_TRUE(read.ended);
            switch (c.expect) {
            case Expect::Whole:
                EXPECT_EQ(read.code, 0);
                EXPECT_NEAR(read.seconds, 4.0, 0.2);
                break;
            case Expect::Half:
                EXPECT_EQ(read.code, 0);
                EXPECT_GT(read.seconds, 1.0);
                EXPECT_LT(read.seconds, 3.0);
                break;
            case Expect::Unreadable:
                EXPECT_NE(read.code, 0);
                EXPECT_EQ(read.seconds, -1);
                break;
            }
        }
        if (c.expect != Expect::Unreadable) {
            EXPECT_NEAR(own.seconds, byProbe.seconds, 0.06);
        }
    }
}
