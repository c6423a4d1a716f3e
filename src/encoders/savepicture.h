#pragma once
// The library's inside: the interface every format encoder implements, the
// ordered list of encoders and its lookup by extension, and the capture that
// hands each encoder the picture in the layout it asks for.

#include "encoders/pixquill.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pixquill {

// One format encoder. The answers describe the capture it wants:
// Paletized: one 8-bit colour index a pixel and a 256-entry colour table
// (takes precedence over HasAlpha); HasAlpha: 32 bits a pixel (blue, green,
// red, fourth byte); neither: 24 bits (blue, green, red). UpSideDown: the
// bottom row first. Rows of 24 and 8 bits are padded to multiples of 4 bytes.
class ISavePicture {
public:
    virtual ~ISavePicture() = default;
    virtual bool HasAlpha() const = 0;
    virtual bool UpSideDown() const = 0;
    virtual bool Paletized() const = 0;
    // The extensions served: upper case, without the ".".
    virtual const std::vector<std::string>& Extension() const = 0;
    // Writes the file from the captured pixels. SizeImage == bits.size(); the
    // encoder may reuse bits as scratch space.
    virtual Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                               const std::string& filename) = 0;
    // An encoder that reads the host's picture where it lies (a 32-bit
    // capture, top row first, each row read through the picture's stride)
    // answers true and is handed the picture itself: no capture is made.
    virtual bool ReadsPictureInPlace() const { return false; }
    virtual Status SavePictureInPlace(const Picture& picture, const std::string& filename);
};

// The bitmap information of the last successful capture: a 40-byte header
// (size, width, height negative for top-down rows, planes, bits a pixel,
// compression, image size, ...) and 256 colour entries of blue, green, red, 0.
// Only an 8-bit capture fills the colour entries; the others leave them 0.
struct ColorTableBuffer {
    static constexpr size_t kHeaderSize = 40;
    static constexpr size_t kSize = kHeaderSize + 256 * 4;
    std::array<uint8_t, kSize> bytes{};
    const uint8_t* colorEntries() const { return bytes.data() + kHeaderSize; }
};

// Bytes in one captured row for the given bits a pixel, and the whole
// capture; -1 when it would pass 2 147 483 647 bytes.
int64_t CaptureRowLength(int64_t width, int bitsPerPixel);
int64_t CaptureSize(int64_t width, int64_t height, int bitsPerPixel);

// Captures the picture in the layout the encoder asks for. On success bits
// holds SizeImage bytes and table describes the capture.
Status CapturePicture(const Picture& picture, const ISavePicture& encoder, std::vector<uint8_t>& bits,
                      ColorTableBuffer& table);
// The checks and the table of a capture, without its pixels: what an encoder
// that reads the picture in place gets.
Status DescribeCapture(const Picture& picture, const ISavePicture& encoder, ColorTableBuffer& table);

using EncoderList = std::vector<std::unique_ptr<ISavePicture>>;

// A new instance of each encoder in list order: BMP, PNG, JPG, PCX, TGA, ICO,
// CUR, GIF, TIFF. The GIF encoder reads the colour entries of table.
EncoderList MakeEncoderList(const ColorTableBuffer& table);

// The encoder of the text after the last "." of the whole name, upper case;
// the first in list order wins. nullptr when the name has no "." or no
// encoder serves its extension.
ISavePicture* FindEncoder(const EncoderList& list, const std::string& filename);

} // namespace pixquill
