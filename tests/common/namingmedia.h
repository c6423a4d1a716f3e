#pragma once
// Text files that ffmpeg, left to judge a file by its content, reads as
// naming other files to read in its place: a playlist (HLS), a manifest
// (DASH), a concatenation list. Each names url (a "file:" URL), as a
// received media file may to reach the teacher's own.

#include <QByteArray>
#include <QString>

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

} // namespace vellumo::testing
