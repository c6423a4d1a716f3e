#pragma once
// Tiny media made by Debian's ffmpeg for the tests (no binary fixtures),
// and an independent look at what a media file holds.

#include "../common/sounds.h"
#include "media/processrunner.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vellumo::testing {

// A test picture with a tone in the container of the file's extension,
// with the codecs ffmpeg picks for it (VP9 in webm, Theora in ogv, Flash
// video in flv...).
inline QString MakeFilm(const QString& path) {
    return RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=160x120:rate=15:duration=1"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=1"),
                      QStringLiteral("-shortest"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      path});
}

// A clip whose sound stops before its picture: the container, and so
// ffprobe's format duration, lasts the picture's seconds.
inline QString MakeClipWithShortSound(const QString& path, int pictureSeconds, int soundSeconds) {
    return RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=160x120:rate=15:duration=%1").arg(pictureSeconds),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=duration=%1").arg(soundSeconds), QStringLiteral("-pix_fmt"),
                      QStringLiteral("yuv420p"), QStringLiteral("-vcodec"), QStringLiteral("libx264"),
                      QStringLiteral("-acodec"), QStringLiteral("aac"), path});
}

// A clip as cameras and editors write them: the picture from 0, PCM sound
// from soundStart seconds on (its first timestamp), none when soundStart is
// negative.
inline QString MakeClipWithSoundFrom(const QString& path, int seconds, double soundStart) {
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc=size=160x120:rate=15:duration=%1").arg(seconds)};
    if (soundStart >= 0)
        arguments << QStringLiteral("-itsoffset") << QString::number(soundStart) << QStringLiteral("-f")
                  << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=duration=%1").arg(seconds - soundStart) << QStringLiteral("-acodec")
                  << QStringLiteral("pcm_s16le");
    return RunFfmpeg(arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
                               << QStringLiteral("-vcodec") << QStringLiteral("libx264") << path);
}

// A VBR mp3 without its Xing frame, a second of silence then loud noise:
// its header's duration, taken from the first (quiet, small) frames' bit
// rate, is about twice what it holds.
inline QString MakeXinglessVbrMp3(const QString& path, int noiseSeconds = 14) {
    return RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("anullsrc=r=44100:cl=mono:d=1"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("anoisesrc=d=%1:c=pink:r=44100").arg(noiseSeconds),
                      QStringLiteral("-filter_complex"), QStringLiteral("[0][1]concat=n=2:v=0:a=1"),
                      QStringLiteral("-acodec"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"),
                      QStringLiteral("0"), QStringLiteral("-write_xing"), QStringLiteral("0"), path});
}

// The codec names of the file's streams, "vp9,opus"; and its duration.
struct MediaFacts {
    QString codecs;
    double duration = -1;
    double soundStart = -1; // the first audio stream's first timestamp
};
inline MediaFacts ProbeFacts(const QString& path) {
    QProcess p;
    p.start(media::FindMediaTool(QStringLiteral("ffprobe")),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,codec_type,start_time:format=duration"), QStringLiteral("-of"),
             QStringLiteral("default=noprint_wrappers=1"), QStringLiteral("file:") + path});
    p.waitForFinished(60000);
    MediaFacts facts;
    QStringList codecs;
    bool audio = false;
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("codec_name="))) codecs << line.mid(11);
        if (line.startsWith(QLatin1String("codec_type="))) audio = line == QLatin1String("codec_type=audio");
        if (line.startsWith(QLatin1String("start_time=")) && audio && facts.soundStart < 0)
            facts.soundStart = line.mid(11).toDouble();
        if (line.startsWith(QLatin1String("duration="))) facts.duration = line.mid(9).toDouble();
    }
    facts.codecs = codecs.join(u',');
    return facts;
}

} // namespace vellumo::testing
