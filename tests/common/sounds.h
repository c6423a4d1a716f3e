#pragma once
// Short sounds (and clips) that a browser or a media framework really
// decodes, for fixtures whose players must load.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vellumo::testing {

// Silence, 8 kHz mono 16-bit PCM: half a second unless told otherwise.
inline QByteArray SilentWave(quint32 samples = 4000) {
    const quint32 dataBytes = samples * 2;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    bytes.append(QByteArray(dataBytes, '\0'));
    return bytes;
}

// About a second of silence as MPEG-1 Layer III frames: 64 kbit/s, 44.1 kHz,
// mono, no CRC. A frame whose side information is all zero holds no
// spectral values, so every decoder plays it as silence.
inline QByteArray SilentMp3() {
    constexpr int kFrameBytes = 144 * 64000 / 44100; // 208, no padding
    QByteArray frame(kFrameBytes, '\0');
    frame[0] = char(0xff);
    frame[1] = char(0xfb);
    frame[2] = char(0x50);
    frame[3] = char(0xc0);
    return frame.repeated(40);
}

// The first bytes of a file of the media kind the name's extension says,
// followed by tail: enough for the program's check of what a chosen media
// file is, for tests that only copy and name such files. Other names get
// tail alone.
inline QByteArray MediaHead(const QString& name, const QByteArray& tail = "x") {
    const QString ext = name.section(u'.', -1).toLower();
    QByteArray head;
    if (ext == QLatin1String("mp3")) head = "ID3";
    if (ext == QLatin1String("ogg") || ext == QLatin1String("ogv")) head = "OggS";
    if (ext == QLatin1String("wav")) head = QByteArray("RIFF\0\0\0\0WAVE", 12);
    if (ext == QLatin1String("webm")) head = "\x1A\x45\xDF\xA3";
    if (ext == QLatin1String("mp4"))
        head = QByteArray("\0\0\0\x18"
                          "ftyp",
                          8);
    if (ext == QLatin1String("flv")) head = "FLV";
    return head + tail;
}

// Runs ffmpeg and returns its error output when it fails ("" on success).
inline QString RunFfmpeg(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-nostdin"), QStringLiteral("-y")}
                << arguments);
    if (!p.waitForFinished(120000)) return QStringLiteral("ffmpeg did not end");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString();
}

// A 440 Hz tone made by ffmpeg, encoded in the format of the file's
// extension, as a real recording would be. "" when made, else why not.
inline QString MakeTone(const QString& path, double seconds = 1) {
    return RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), path});
}

// A test picture with a tone, H.264 + AAC in mp4.
inline QString MakeClip(const QString& path, int seconds = 1,
                        const QString& size = QStringLiteral("160x120")) {
    return RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=%1:rate=15:duration=%2").arg(size).arg(seconds),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=duration=%1").arg(seconds), QStringLiteral("-shortest"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-vcodec"),
                      QStringLiteral("libx264"), QStringLiteral("-acodec"), QStringLiteral("aac"), path});
}

} // namespace vellumo::testing
