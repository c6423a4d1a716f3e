// TIFF: uncompressed RGB in big-endian ("MM") order, one strip with every
// row, then one image file directory of 14 entries and the value arrays of
// its three-valued entries. With D = width x height x 3 the directory sits at
// 8 + D, the arrays at D + 182, 188, 194 and 200, and the file is D + 206
// bytes long. No resolution fields.
#include "encoders/bytes.h"
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/status.h"

#include <climits>

namespace pixquill {

namespace {

// The fixed parts of the file are written from hexadecimal text, two digits
// a byte, so they read like the layout they follow.
void WriteHex(OutputFile& file, const char* hex) {
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2)
        file.WriteByte(static_cast<uint8_t>(digit(hex[0]) << 4 | digit(hex[1])));
}

void WriteBe32(OutputFile& file, uint32_t value) {
    uint8_t b[4];
    PutBe32(b, value);
    file.Write(b, 4);
}

// A 16-bit value in the first half of a 4-byte value field.
void WriteShortValue(OutputFile& file, uint32_t value) {
    uint8_t b[4] = {};
    PutBe16(b, value);
    file.Write(b, 4);
}

} // namespace

Status TIFFEncoder::SavePicture(int32_t width, int32_t height, int32_t, std::vector<uint8_t>& bits,
                                const std::string& filename) {
    const int64_t D = static_cast<int64_t>(width) * height * 3;
    if (width > 65535 || height > 65535 || D + 206 > INT32_MAX) return TooLargeStatus(width, height, "TIFF");

    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    WriteHex(file, "4d4d002a");
    WriteBe32(file, static_cast<uint32_t>(8 + D));

    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    const uint8_t* pixel = bits.data();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x, pixel += 4) {
            row[x * 3] = pixel[2];
            row[x * 3 + 1] = pixel[1];
            row[x * 3 + 2] = pixel[0];
        }
        file.Write(row.data(), row.size());
    }

    const uint32_t d = static_cast<uint32_t>(D);
    WriteHex(file, "000e");
    WriteHex(file, "0100000300000001"), WriteShortValue(file, static_cast<uint32_t>(width));  // ImageWidth
    WriteHex(file, "0101000300000001"), WriteShortValue(file, static_cast<uint32_t>(height)); // ImageLength
    WriteHex(file, "0102000300000003"), WriteBe32(file, d + 182);                             // BitsPerSample
    WriteHex(file, "010300030000000100010000"); // Compression: none
    WriteHex(file, "010600030000000100020000"); // Photometric: RGB
    WriteHex(file, "011100040000000100000008"); // StripOffsets
    WriteHex(file, "011200030000000100010000"); // Orientation: top left
    WriteHex(file, "011500030000000100030000"); // SamplesPerPixel
    WriteHex(file, "0116000300000001"), WriteShortValue(file, static_cast<uint32_t>(height)); // RowsPerStrip
    WriteHex(file, "0117000400000001"), WriteBe32(file, d);       // StripByteCounts
    WriteHex(file, "0118000300000003"), WriteBe32(file, d + 188); // MinSampleValue
    WriteHex(file, "0119000300000003"), WriteBe32(file, d + 194); // MaxSampleValue
    WriteHex(file, "011c00030000000100010000");                   // PlanarConfiguration
    WriteHex(file, "0153000300000003"), WriteBe32(file, d + 200); // SampleFormat
    WriteHex(file, "00000000");                                   // no further directory
    WriteHex(file, "000800080008");
    WriteHex(file, "000000000000");
    WriteHex(file, "00ff00ff00ff");
    WriteHex(file, "000100010001");
    return file.Commit();
}

} // namespace pixquill
