// BMP: a 14-byte file header and a 40-byte information header (negative
// height: rows stored top-down, 32 bits, no compression), then the captured
// pixels as they are. The same file for the .bmp, .rle and .dib names.
#include "encoders/bytes.h"
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/status.h"

#include <climits>

namespace pixquill {

Status BMPEncoder::SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                               const std::string& filename) {
    if (static_cast<int64_t>(SizeImage) + 54 > INT32_MAX) return TooLargeStatus(width, height, "BMP");
    uint8_t header[54] = {'B', 'M'};
    PutLe32(header + 2, static_cast<uint32_t>(SizeImage) + 54);
    PutLe32(header + 10, 54);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, static_cast<uint32_t>(width));
    PutLe32(header + 22, static_cast<uint32_t>(-height));
    PutLe16(header + 26, 1);
    PutLe16(header + 28, 32);
    PutLe32(header + 34, static_cast<uint32_t>(SizeImage));

    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    file.Write(header, sizeof header);
    file.Write(bits.data(), bits.size());
    return file.Commit();
}

} // namespace pixquill
