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

void EmitPcx(std::vector<uint8_t>& out, uint8_t value, int count) {
    if (count == 1 && value < 0xC0) {
        out.push_back(value);
    } else {
        out.push_back(static_cast<uint8_t>(0xC0 | count));
        out.push_back(value);
    }
}

// One plane line: every fourth byte from first, width of them.
void EncodePcxLine(const uint8_t* first, int32_t width, std::vector<uint8_t>& out) {
    uint8_t value = first[0];
    int run = 1;
    for (int32_t x = 1; x < width; ++x) {
        const uint8_t byte = first[x * 4];
        if (byte == value) {
            if (++run == 63) {
                EmitPcx(out, value, 63);
                run = 0;
            }
        } else {
            if (run > 0) EmitPcx(out, value, run);
            value = byte;
            run = 1;
        }
    }
    if (run > 0) EmitPcx(out, value, run);
}

void EmitTga(std::vector<uint8_t>& out, const uint8_t* pixel, int count) {
    const uint8_t packet[4] = {static_cast<uint8_t>(0x80 | (count - 1)), pixel[0], pixel[1], pixel[2]};
    out.insert(out.end(), packet, packet + 4);
}

void EncodeTgaRow(const uint8_t* row, int32_t width, std::vector<uint8_t>& out) {
    const uint8_t* value = row;
    int run = 1;
    for (int32_t x = 1; x < width; ++x) {
        const uint8_t* pixel = row + x * 4;
        if (std::memcmp(pixel, value, 4) == 0) {
            if (++run == 128) {
                EmitTga(out, value, 128);
                run = 0;
            }
        } else {
            if (run > 0) EmitTga(out, value, run);
            value = pixel;
            run = 1;
        }
    }
    if (run > 0) EmitTga(out, value, run);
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

    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    file.Write(header, sizeof header);
    std::vector<uint8_t> line;
    line.reserve(static_cast<size_t>(width) * 6);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bits.data() + static_cast<size_t>(y) * width * 4;
        line.clear();
        for (int plane : {2, 1, 0})
            EncodePcxLine(row + plane, width, line);
        file.Write(line.data(), line.size());
    }
    return file.Commit();
}

Status TGAEncoder::SavePicture(int32_t width, int32_t height, int32_t, std::vector<uint8_t>& bits,
                               const std::string& filename) {
    if (width > 32767 || height > 32767) return TooLargeStatus(width, height, "TGA");
    uint8_t header[18] = {0, 0, 10};
    PutLe16(header + 12, static_cast<uint32_t>(width));
    PutLe16(header + 14, static_cast<uint32_t>(height));
    header[16] = 24;

    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    file.Write(header, sizeof header);
    std::vector<uint8_t> packets;
    packets.reserve(static_cast<size_t>(width) * 4);
    for (int32_t y = 0; y < height; ++y) {
        packets.clear();
        EncodeTgaRow(bits.data() + static_cast<size_t>(y) * width * 4, width, packets);
        file.Write(packets.data(), packets.size());
    }
    return file.Commit();
}

} // namespace pixquill
