#pragma once
// How long an mp3 or an Ogg Vorbis file really lasts, from the frames or
// pages it holds, as a player meets them. The converter reads so the files
// ffmpeg wrote before it gives them their final names: quick (no program to
// start) and blind to headers, which ffmpeg writes before the data and
// which still tell the whole length when the data was cut short.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vellumo::media {

// Seconds of sound in the bytes of an mp3 (MPEG layer III frames, after any
// ID3v2 tag; the Xing or Info frame holds none), counting whole frames up
// to the first thing that is no frame; nothing when no frame starts there.
std::optional<double> Mp3Seconds(QByteArrayView data);
// Seconds of sound in the bytes of an Ogg Vorbis file: the last granule
// position of its whole pages over the sample rate of its header; nothing
// when it does not start as an Ogg stream of Vorbis alone.
std::optional<double> OggVorbisSeconds(QByteArrayView data);
// The file at path read by the one of the two its content starts as;
// nothing when it is neither, or cannot be read.
std::optional<double> AudioFileSeconds(const QString& path);

} // namespace vellumo::media
