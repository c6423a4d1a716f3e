// PNG: signature, one IHDR (8 bits, colour type 6, no interlace), one IDAT
// with the zlib stream of all scanlines (filter 0), IEND. The scanlines are
// made and compressed a band of rows at a time and the compressed data go
// straight to the file, so a save needs no memory beyond the capture; the
// IDAT length is filled in once the stream has ended.
#include "encoders/pngencoder.h"

#include "encoders/bytes.h"
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/status.h"
#include "encoders/streamwriter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <zlib.h>

namespace pixquill {

void MakeScanlines(const uint8_t* pixels, int64_t stride, int32_t width, int32_t rows, uint8_t* out) {
    const size_t lineLength = static_cast<size_t>(width) * 4 + 1;
    for (int32_t y = 0; y < rows; ++y, pixels += stride, out += lineLength) {
        out[0] = 0;
        uint8_t* line = out + 1;
        // Whole pixels as words: the loop the compiler vectorises.
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p;
            std::memcpy(&p, pixels + static_cast<size_t>(x) * 4, 4);
            const uint32_t blue = p & 0xFFu, green = (p >> 8) & 0xFFu, red = (p >> 16) & 0xFFu;
            const uint32_t alpha = (red | green | blue) != 0 ? 0xFFu : 0u;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            const uint32_t q = red | green << 8 | blue << 16 | alpha << 24;
            std::memcpy(line + static_cast<size_t>(x) * 4, &q, 4);
#else
            uint8_t* q = line + static_cast<size_t>(x) * 4;
            q[0] = static_cast<uint8_t>(red);
            q[1] = static_cast<uint8_t>(green);
            q[2] = static_cast<uint8_t>(blue);
            q[3] = static_cast<uint8_t>(alpha);
#endif
        }
    }
}

namespace {

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kEndChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
constexpr size_t kBand = 256 * 1024; // bytes of scanlines compressed at a time

void WriteChunk(OutputFile& file, const StreamWriter& stream) {
    uint8_t number[4];
    PutBe32(number, static_cast<uint32_t>(stream.Size() - 4));
    file.Write(number, 4);
    file.Write(stream.data(), static_cast<size_t>(stream.Size()));
    PutBe32(number, stream.CRC32());
    file.Write(number, 4);
}

Status ZlibStatus(int code, const z_stream& zs) {
    return MakeStatus(StatusCode::EncoderError, "La compression PNG a échoué (zlib %d\u00A0: %s).", code,
                      zs.msg != nullptr ? zs.msg : "erreur");
}

// Compresses the scanlines of the rows into the file as the IDAT data;
// returns their length and CRC (chunk type included).
Status WriteImageData(OutputFile& file, const uint8_t* pixels, int64_t stride, int32_t width, int32_t height,
                      uint64_t* length, uint32_t* crc) {
    z_stream zs{};
    int code = deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    if (code != Z_OK) return ZlibStatus(code, zs);

    const size_t lineLength = static_cast<size_t>(width) * 4 + 1;
    const int32_t bandRows = static_cast<int32_t>(std::max<size_t>(1, kBand / lineLength));
    std::vector<uint8_t> lines(lineLength * static_cast<size_t>(std::min(bandRows, height)));
    std::vector<uint8_t> out(kBand);
    *crc = StreamWriter::UpdateCRC32(0, reinterpret_cast<const uint8_t*>("IDAT"), 4);

    // The usual zlib loop: while deflate fills the whole output buffer it has
    // more to give; a buffer left partly empty means the band was taken in
    // (or, when finishing, that the stream has ended).
    for (int32_t row = 0; row < height;) {
        const int32_t rows = std::min(bandRows, height - row);
        MakeScanlines(pixels + row * stride, stride, width, rows, lines.data());
        row += rows;
        zs.next_in = lines.data();
        zs.avail_in = static_cast<uInt>(lineLength * rows);
        const int flush = row < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            code = deflate(&zs, flush);
            if (code == Z_STREAM_ERROR) break;
            const size_t produced = out.size() - zs.avail_out;
            file.Write(out.data(), produced);
            *crc = StreamWriter::UpdateCRC32(*crc, out.data(), produced);
        } while (zs.avail_out == 0);
        if (code == Z_STREAM_ERROR) break;
    }
    const Status status = code == Z_STREAM_END ? OkStatus() : ZlibStatus(code, zs);
    *length = zs.total_out;
    deflateEnd(&zs);
    return status;
}

// The whole file, from rows of 32-bit pixels `stride` bytes apart.
Status WritePng(int32_t width, int32_t height, const uint8_t* pixels, int64_t stride,
                const std::string& filename) {
    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    file.Write(kSignature, sizeof kSignature);

    StreamWriter stream;
    stream.OpenStream(0);
    stream.writeString("IHDR");
    stream.writeInt(width);
    stream.writeInt(height);
    for (uint8_t value : {8, 6, 0, 0, 0})
        stream.writeByte(value);
    WriteChunk(file, stream);
    stream.CloseStream();

    const uint64_t lengthAt = file.Position();
    file.Write("\0\0\0\0IDAT", 8);
    uint64_t length = 0;
    uint32_t crc = 0;
    status = WriteImageData(file, pixels, stride, width, height, &length, &crc);
    if (!status.ok()) return status;
    if (length > INT32_MAX) return TooLargeStatus(width, height, "PNG");
    uint8_t number[4];
    PutBe32(number, static_cast<uint32_t>(length));
    file.WriteAt(lengthAt, number, 4);
    PutBe32(number, crc);
    file.Write(number, 4);
    file.Write(kEndChunk, sizeof kEndChunk);
    return file.Commit();
}

} // namespace

Status PNGEncoder::SavePicture(int32_t width, int32_t height, int32_t, std::vector<uint8_t>& bits,
                               const std::string& filename) {
    return WritePng(width, height, bits.data(), static_cast<int64_t>(width) * 4, filename);
}

Status PNGEncoder::SavePictureInPlace(const Picture& picture, const std::string& filename) {
    return WritePng(picture.width, picture.height, picture.pixels, picture.stride, filename);
}

} // namespace pixquill
