#pragma once
// Files that a reader left to judge a file by its content reads as naming
// other files to read in its place: a playlist (HLS), a manifest (DASH), a
// concatenation list, a QuickTime movie that refers to another. Each names
// url (a "file:" URL), as a received media file may to reach the teacher's
// own.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <initializer_list>

namespace vellumo::testing {

inline QByteArray HlsPlaylist(const QString& url) {
    return "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.0,\n" + url.toUtf8() + "\n#EXT-X-ENDLIST\n";
}

inline QByteArray DashManifest(const QString& url) {
    return "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" "
           "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" type=\"static\" "
           "mediaPresentationDuration=\"PT1S\" minBufferTime=\"PT1S\"><Period><AdaptationSet "
           "mimeType=\"video/mp4\"><Representation id=\"a\" bandwidth=\"64000\"><BaseURL>" +
           url.toUtf8() + "</BaseURL></Representation></AdaptationSet></Period></MPD>\n";
}

inline QByteArray ConcatList(const QString& url) {
    return "ffconcat version 1.0\nfile '" + url.toUtf8() + "'\n";
}

// text behind a small ID3 tag: the file starts as an mp3 does, and a player
// that takes the tag off judges what follows by its content.
inline QByteArray BehindId3Tag(const QByteArray& text) {
    const QByteArray frame = QByteArray("TIT2\0\0\0\x05\0\0\x03"
                                        "clip",
                                        15);
    return QByteArray("ID3\x04\0\0\0\0\0", 9) + char(frame.size()) + frame + text;
}

// QuickTime's boxes: a size, a type, then what the box holds; a full box's
// contents start with its version and flags.
inline QByteArray QtBox(const char* type, const QByteArray& contents) {
    QByteArray box(4, '\0');
    qToBigEndian(quint32(8 + contents.size()), box.data());
    return box + QByteArray(type, 4) + contents;
}
inline QByteArray QtFullBox(const char* type, const QByteArray& contents, quint32 flags = 0) {
    QByteArray head(4, '\0');
    qToBigEndian(flags, head.data());
    return QtBox(type, head + contents);
}
inline QByteArray QtWords(std::initializer_list<quint32> words) {
    QByteArray bytes(int(4 * words.size()), '\0');
    int at = 0;
    for (quint32 w : words)
        qToBigEndian(w, bytes.data() + 4 * at++);
    return bytes;
}

// A reference movie: its movie box holds only a reference (rmra, rmda,
// rdrf) to the movie at url, which a player opens in its place.
inline QByteArray ReferenceMovie(const QString& url) {
    const QByteArray target = url.toUtf8() + '\0';
    return QtBox("moov",
                 QtBox("rmra", QtBox("rmda", QtBox("rdrf", QtWords({0}) + "url " +
                                                               QtWords({quint32(target.size())}) + target))));
}

// A movie with one sound track (a second of 8 kHz 16-bit PCM) whose samples
// lie in the file at url: its data reference ("url ", not "self") names that
// file, and its chunk offset is past this file's end.
inline QByteArray MovieWithDataElsewhere(const QString& url) {
    const QByteArray identity = QtWords({0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000});
    const QByteArray mvhd = QtFullBox("mvhd", QtWords({0, 0, 1000, 1000, 0x10000, 0x01000000, 0, 0}) +
                                                  identity + QtWords({0, 0, 0, 0, 0, 0, 2}));
    const QByteArray tkhd =
        QtFullBox("tkhd", QtWords({0, 0, 1, 0, 1000, 0, 0, 0, 0x01000000}) + identity + QtWords({0, 0}), 7);
    const QByteArray mdhd = QtFullBox("mdhd", QtWords({0, 0, 8000, 8000, 0}));
    const QByteArray hdlr = QtFullBox("hdlr", QtWords({0}) + "soun" + QtWords({0, 0, 0}) + '\0');
    const QByteArray dref = QtFullBox("dref", QtWords({1}) + QtFullBox("url ", url.toUtf8() + '\0'));
    // 'twos': big-endian PCM, sound description version 0.
    const QByteArray twos =
        QtBox("twos", QByteArray("\0\0\0\0\0\0\0\x01", 8) + QtWords({0, 0, 0x00010010, 0, 8000u << 16}));
    const QByteArray stbl =
        QtBox("stbl", QtFullBox("stsd", QtWords({1}) + twos) + QtFullBox("stts", QtWords({1, 8000, 1})) +
                          QtFullBox("stsc", QtWords({1, 1, 8000, 1})) +
                          QtFullBox("stsz", QtWords({2, 8000})) + QtFullBox("stco", QtWords({1, 1u << 20})));
    const QByteArray minf = QtBox("minf", QtFullBox("smhd", QtWords({0})) + QtBox("dinf", dref) + stbl);
    return QtBox("moov", mvhd + QtBox("trak", tkhd + QtBox("mdia", mdhd + hdlr + minf)));
}

} // namespace vellumo::testing
