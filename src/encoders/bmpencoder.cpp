// BMP: a 14-byte file header and a 40-byte information header (negative
// height: rows stored top-down, 32 bits, no compression), then the picture's
// rows as they are. The same file for the .bmp, .rle and .dib names.
#include "encoders/bytes.h"
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/status.h"

#include <algorithm>
#include <climits>

namespace pixquill {

namespace {

constexpr size_t kHeaderSize = 54;

// The file and information headers of a top-down 32-bit bitmap.
void FillHeader(uint8_t (&header)[kHeaderSize], int32_t width, int32_t height, int32_t SizeImage) {
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header + 2, static_cast<uint32_t>(SizeImage) + 54);
    PutLe32(header + 10, 54);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, static_cast<uint32_t>(width));
    PutLe32(header + 22, static_cast<uint32_t>(-height));
    PutLe16(header + 26, 1);
    PutLe16(header + 28, 32);
    PutLe32(header + 34, static_cast<uint32_t>(SizeImage));
}

} // namespace

Status BMPEncoder::SavePicture(int32_t width, int32_t height, int32_t, std::vector<uint8_t>& bits,
                               const std::string& filename) {
    // A capture of 32-bit rows holds them as the picture does.
    return SavePictureInPlace(Picture{width, height, width * 4, bits.data()}, filename);
}

Status BMPEncoder::SavePictureInPlace(const Picture& picture, const std::string& filename) {
    // The same bytes as the capture would give: 32-bit rows need no padding.
    const int64_t rowLength = int64_t(picture.width) * 4;
    const int64_t sizeImage = rowLength * picture.height;
    if (sizeImage + int64_t(kHeaderSize) > INT32_MAX)
        return TooLargeStatus(picture.width, picture.height, "BMP");
    uint8_t header[kHeaderSize] = {};
    FillHeader(header, picture.width, picture.height, static_cast<int32_t>(sizeImage));

    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    file.Write(header, sizeof header);
    // Rows that lie packed go out in bands of a few megabytes straight
    // from the picture; the share written is told after each band.
    const bool packed = picture.stride == rowLength;
    const int32_t band =
        packed
            ? std::max<int32_t>(1, static_cast<int32_t>((int64_t(8) << 20) / std::max<int64_t>(rowLength, 1)))
            : 1;
    int32_t told = -1;
    for (int32_t row = 0; row < picture.height;) {
        const int32_t rows = std::min(band, picture.height - row);
        const uint8_t* from = picture.pixels + int64_t(row) * picture.stride;
        file.Write(from, static_cast<size_t>(rowLength * rows));
        row += rows;
        const auto percent = static_cast<int32_t>(int64_t(row) * 100 / picture.height);
        if (picture.progress && percent != told) picture.progress(picture.progressContext, told = percent);
    }
    return file.Commit();
}

} // namespace pixquill
