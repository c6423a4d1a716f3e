// ICO and CUR: one directory entry and one 24-bit image: a 40-byte bitmap
// information header whose height counts the colour rows and the mask rows,
// the captured rows bottom-up as they are, then an AND mask of all zero bits
// (every pixel opaque), rows of ((width + 31) / 32) x 4 bytes. An icon's
// entry gives planes 1 and 24 bits; a cursor's gives its hotspot, 0, 0.
#include "encoders/bytes.h"
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/status.h"

namespace pixquill {

Status IconFileEncoder::SavePicture(int32_t width, int32_t height, int32_t SizeImage,
                                    std::vector<uint8_t>& bits, const std::string& filename) {
    // The directory holds width and height in one byte each.
    if (width >= 256 || height >= 256) return TooLargeStatus(width, height, m_cursor ? "CUR" : "ICO");
    const uint32_t maskRow = static_cast<uint32_t>((width + 31) / 32 * 4);
    const uint32_t maskSize = maskRow * static_cast<uint32_t>(height);

    uint8_t head[62] = {};
    PutLe16(head + 2, m_cursor ? 2 : 1);
    PutLe16(head + 4, 1);
    head[6] = static_cast<uint8_t>(width);
    head[7] = static_cast<uint8_t>(height);
    PutLe16(head + 10, m_cursor ? 0 : 1);
    PutLe16(head + 12, m_cursor ? 0 : 24);
    PutLe32(head + 14, 40 + static_cast<uint32_t>(SizeImage) + maskSize);
    PutLe32(head + 18, 22);
    PutLe32(head + 22, 40);
    PutLe32(head + 26, static_cast<uint32_t>(width));
    PutLe32(head + 30, static_cast<uint32_t>(2 * height));
    PutLe16(head + 34, 1);
    PutLe16(head + 36, 24);
    PutLe32(head + 42, static_cast<uint32_t>(SizeImage) + maskSize);

    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    file.Write(head, sizeof head);
    file.Write(bits.data(), bits.size());
    const std::vector<uint8_t> mask(maskSize, 0);
    file.Write(mask.data(), mask.size());
    return file.Commit();
}

} // namespace pixquill
