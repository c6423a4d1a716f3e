/*
 * Works out how long a sound file plays by walking its frames or pages in memory. AudioFileSeconds
 * maps or reads the file and picks the walker from its first four bytes. The mp3 walker adds up
 * the samples of each frame, while the Ogg walker keeps the latest granule position. Both stop at
 * the first frame or page that is not wholly there, so a file cut short gives the length of what
 * remains.
 */
#include "media/audioduration.h"

#include <QFile>

#include <array>
#include <cstdint>
#include <cstring>

namespace vellumo::media {

namespace {

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

// Joined as unsigned, then converted, so eight 0xFF bytes come out as -1, the granule value
// OggVorbisSeconds tests for.
std::int64_t le64(const unsigned char* p) {
    return std::int64_t(std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32);
}

struct Mp3Frame {
    int length = 0;  // bytes, header included
    int samples = 0; // per channel
    int rate = 0;
    int sideInfo = 0; // bytes after the header, before the Xing or Info tag
};

// The layer III frame whose header starts at p, or none.
std::optional<Mp3Frame> readMp3Header(const unsigned char* p) {
    // The caller must have four readable bytes at p. A frame starts with eleven set bits.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (p[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (p[1] >> 1) & 3;   // 1: layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Besides refusing reserved values and other layers, this keeps both table lookups below in
    // range. Bitrate index 0 means a free bitrate, from which no frame length can be worked out.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> kbpsMpeg1{0,   32,  40,  48,  56,  64,  80, 96,
                                                   112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kbpsMpeg2{0,  8,  16, 24,  32,  40,  48, 56,
                                                   64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> rates{44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const bool mono = (p[3] >> 6) == 3;
    Mp3Frame frame;
    // The table holds the MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them: 44100,
    // 22050, 11025.
    frame.rate = rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int kbps = (mpeg1 ? kbpsMpeg1 : kbpsMpeg2)[bitrateIndex];
    frame.samples = mpeg1 ? 1152 : 576;
    // The division drops the fraction and the padding bit adds a byte: MPEG-1 at 128 kbps and
    // 44100 Hz gives 417, or 418 when padded.
    frame.length = (mpeg1 ? 144000 : 72000) * kbps / frame.rate + ((p[2] >> 1) & 1);
    frame.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return frame;
}

} // namespace

std::optional<double> Mp3Seconds(QByteArrayView data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const qsizetype size = data.size();
    qsizetype at = 0;
    // ID3v2: "ID3", version, flags, then a size of four 7-bit bytes.
    if (size >= 10 && std::memcmp(bytes, "ID3", 3) == 0) {
        // The tag size leaves out its own ten-byte header. Size bytes 0, 0, 2, 1 mean 2 * 128 + 1
        // = 257, so the frames start at 267.
        at = 10 + (qsizetype(bytes[6] & 0x7F) << 21 | qsizetype(bytes[7] & 0x7F) << 14 |
                   qsizetype(bytes[8] & 0x7F) << 7 | qsizetype(bytes[9] & 0x7F));
        if (bytes[5] & 0x10) at += 10; // a footer too
    }
    std::int64_t samples = 0;
    int rate = 0;
    bool first = true;
    while (at + 4 <= size) {
        const auto frame = readMp3Header(bytes + at);
        // A change of rate also ends the walk, because the sample total is divided by a single
        // rate.
        if (!frame || (rate && frame->rate != rate) || at + frame->length > size) break;
        rate = frame->rate;
        const qsizetype tag = at + 4 + frame->sideInfo;
        const bool info =
            first && tag + 4 <= size &&
            (std::memcmp(bytes + tag, "Xing", 4) == 0 || std::memcmp(bytes + tag, "Info", 4) == 0);
        // The tag frame still sets the rate, so a file holding nothing else gives 0 seconds rather
        // than nothing.
        if (!info) samples += frame->samples;
        first = false;
        at += frame->length;
    }
    if (!rate) return std::nullopt;
    return double(samples) / rate;
}

std::optional<double> OggVorbisSeconds(QByteArrayView data) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const qsizetype size = data.size();
    qsizetype at = 0;
    std::optional<std::uint32_t> serial;
    std::uint32_t rate = 0;
    std::int64_t last = 0;
    // A page: "OggS", version, type, granule position (8), serial (4),
    // sequence (4), checksum (4), segment count, the segment sizes, the body.
    while (at + 27 <= size && std::memcmp(bytes + at, "OggS", 4) == 0) {
        const int segments = bytes[at + 26];
        if (at + 27 + segments > size) break;
        qsizetype body = 0;
        for (int i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        const qsizetype start = at + 27 + segments;
        if (start + body > size) break; // cut short: its sound is not all there
        const std::uint32_t pageSerial = le32(bytes + at + 14);
        // A second starting page, beside the first stream or chained after it, makes the whole
        // result nothing. The 16-byte minimum covers the rate field, read at bytes 12 to 15.
        if (bytes[at + 5] & 2) { // the first page of a stream
            // Vorbis identification: 1, "vorbis", version (4), channels, rate (4).
            if (serial || body < 16 || std::memcmp(bytes + start, "\x01vorbis", 7) != 0) return std::nullopt;
            serial = pageSerial;
            rate = le32(bytes + start + 12);
            if (!rate) return std::nullopt;
        } else if (serial && pageSerial == *serial) {
            const std::int64_t granule = le64(bytes + at + 6);
            if (granule >= 0) last = granule; // -1: no packet ends on this page
        }
        at = start + body;
    }
    if (!serial) return std::nullopt;
    return double(last) / rate;
}

std::optional<double> AudioFileSeconds(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // data is a view into either the mapping or this buffer, so file and read must both outlive
    // the parsing.
    QByteArray read;
    QByteArrayView data;
    if (const uchar* mapped = file.map(0, file.size()))
        data = QByteArrayView(reinterpret_cast<const char*>(mapped), file.size());
    else {
        read = file.readAll();
        data = read;
    }
    return data.startsWith("OggS") ? OggVorbisSeconds(data) : Mp3Seconds(data);
}

} // namespace vellumo::media
