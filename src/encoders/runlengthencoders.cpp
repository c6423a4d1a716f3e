// The two run-length encoded true-colour formats.
//
// PCX version 5: a 128-byte header, then for each row from the top its red,
// green and blue plane lines, each encoded on its own: runs of up to 63 equal
// bytes as (0xC0 | count, value), and a single byte below 0xC0 as itself.
//
// TGA type 10: an 18-byte header, then each row from the bottom as run
// packets only (0x80 | count - 1, blue, green, red), runs of up to 128
// pixels equal in all four captured bytes. No raw packets.
//
// The encoded bytes go to the file as they are made; nothing limits their
// length (at worst 6 bytes a pixel for PCX).
#include "encoders/bytes.h"
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/status.h"

#include <cstring>

namespace pixquill {

namespace {

// Calls emit(first, count) for each run of at most `limit` equal items among
// items 0 to count - 1; same(a, b) compares two items. A run that reaches
// the limit is emitted at once and the next equal item starts a new one.
template <typename Same, typename Emit> void ForEachRun(int32_t count, int limit, Same same, Emit emit) {
    int32_t value = 0;
    int run = 1;
    for (int32_t i = 1; i < count; ++i) {
        if (same(value, i)) {
            if (++run == limit) {
                emit(value, limit);
                run = 0;
            }
        } else {
            if (run > 0) emit(value, run);
            value = i;
            run = 1;
        }
    }
    if (run > 0) emit(value, run);
}

// One plane line: every fourth byte from first, width of them.
void EncodePcxLine(const uint8_t* first, int32_t width, std::vector<uint8_t>& out) {
    ForEachRun(
        width, 63, [&](int32_t a, int32_t b) { return first[a * 4] == first[b * 4]; },
        [&](int32_t at, int count) {
            const uint8_t value = first[at * 4];
            if (count == 1 && value < 0xC0) {
                out.push_back(value);
            } else {
                out.push_back(static_cast<uint8_t>(0xC0 | count));
                out.push_back(value);
            }
        });
}

void EncodeTgaRow(const uint8_t* row, int32_t width, std::vector<uint8_t>& out) {
    ForEachRun(
        width, 128, [&](int32_t a, int32_t b) { return std::memcmp(row + a * 4, row + b * 4, 4) == 0; },
        [&](int32_t at, int count) {
            const uint8_t* pixel = row + at * 4;
            const uint8_t packet[4] = {static_cast<uint8_t>(0x80 | (count - 1)), pixel[0], pixel[1],
                                       pixel[2]};
            out.insert(out.end(), packet, packet + 4);
        });
}

// Writes the header, then each captured row (4 bytes a pixel, in the order
// captured) as encodeRow makes it, and puts the file in place.
template <typename EncodeRow>
Status WriteEncodedRows(const std::string& filename, const uint8_t* header, size_t headerSize, int32_t width,
                        int32_t height, const std::vector<uint8_t>& bits, EncodeRow encodeRow) {
    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    file.Write(header, headerSize);
    std::vector<uint8_t> encoded;
    encoded.reserve(static_cast<size_t>(width) * 6);
    for (int32_t y = 0; y < height; ++y) {
        encoded.clear();
        encodeRow(bits.data() + static_cast<size_t>(y) * width * 4, encoded);
        file.Write(encoded.data(), encoded.size());
    }
    return file.Commit();
}

} // namespace

Status PCXEncoder::SavePicture(int32_t width, int32_t height, int32_t, std::vector<uint8_t>& bits,
                               const std::string& filename) {
    if (width > 32767 || height > 32767) return TooLargeStatus(width, height, "PCX");
    uint8_t header[128] = {10, 5, 1, 8};
    PutLe16(header + 8, static_cast<uint32_t>(width - 1));
    PutLe16(header + 10, static_cast<uint32_t>(height - 1));
    PutLe16(header + 12, 96);
    PutLe16(header + 14, 96);
    header[65] = 3;
    PutLe16(header + 66, static_cast<uint32_t>(width));

    return WriteEncodedRows(filename, header, sizeof header, width, height, bits,
                            [width](const uint8_t* row, std::vector<uint8_t>& out) {
                                for (int plane : {2, 1, 0})
                                    EncodePcxLine(row + plane, width, out);
                            });
}

Status TGAEncoder::SavePicture(int32_t width, int32_t height, int32_t, std::vector<uint8_t>& bits,
                               const std::string& filename) {
    if (width > 32767 || height > 32767) return TooLargeStatus(width, height, "TGA");
    uint8_t header[18] = {0, 0, 10};
    PutLe16(header + 12, static_cast<uint32_t>(width));
    PutLe16(header + 14, static_cast<uint32_t>(height));
    header[16] = 24;

    return WriteEncodedRows(
        filename, header, sizeof header, width, height, bits,
        [width](const uint8_t* row, std::vector<uint8_t>& out) { EncodeTgaRow(row, width, out); });
}

} // namespace pixquill
