// The capture: the host's 32-bit top-down picture in the layout an encoder
// asks for, and the bitmap information that describes it.
#include "encoders/bytes.h"
#include "encoders/palette.h"
#include "encoders/savepicture.h"
#include "encoders/status.h"

#include <climits>
#include <cstring>
#include <new>

namespace pixquill {

// Prepares what an encoder reads from a host picture: a bitmap header and colour entries in a
// ColorTableBuffer and, for encoders that take a capture, a buffer of rows in the depth and order
// they ask for. DescribeCapture and CapturePicture both start with Describe, which checks the
// picture and settles the layout before any pixel memory is taken. Both work on a local table and
// copy it out last, so the caller's table changes only on success. Row and image sizes are worked
// out in 64 bits, and -1 stands for a size beyond INT32_MAX.
int64_t CaptureRowLength(int64_t width, int bitsPerPixel) {
    // Rounds up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 gives 4
    // units, so the row takes 16 bytes, the last one filler.
    const int64_t length = (width * bitsPerPixel + 31) / 32 * 4;
    return length > INT32_MAX ? -1 : length;
}

int64_t CaptureSize(int64_t width, int64_t height, int bitsPerPixel) {
    const int64_t row = CaptureRowLength(width, bitsPerPixel);
    if (row < 0 || row * height > INT32_MAX) return -1;
    return row * height;
}

namespace {

struct CaptureLayout {
    int bitsPerPixel = 0;
    int64_t rowLength = 0;
    int64_t sizeImage = 0;
};

// Checks the picture and fills in the header of the capture the encoder
// asks for.
Status Describe(const Picture& picture, const ISavePicture& encoder, CaptureLayout& layout,
                ColorTableBuffer& captured) {
    if (picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0)
        return MakeStatus(StatusCode::EmptyPicture, "L'image est vide\u00A0: rien n'a été enregistré.");
    // A longer stride is fine, since rows are found through it and not through the width. A
    // negative stride is refused here too.
    if (picture.stride < static_cast<int64_t>(picture.width) * 4)
        return MakeStatus(StatusCode::InvalidArgument,
                          "La description de l'image est incorrecte (largeur de ligne).");

    // Paletized is asked first: the GIF encoder answers true to both questions and must get 8-bit
    // indices, not 32-bit pixels.
    layout.bitsPerPixel = encoder.Paletized() ? 8 : encoder.HasAlpha() ? 32 : 24;
    layout.rowLength = CaptureRowLength(picture.width, layout.bitsPerPixel);
    layout.sizeImage = CaptureSize(picture.width, picture.height, layout.bitsPerPixel);
    if (layout.sizeImage < 0)
        return MakeStatus(StatusCode::TooLarge,
                          "L'image de %d x %d pixels est trop grande pour être enregistrée.", picture.width,
                          picture.height);

    uint8_t* header = captured.bytes.data();
    PutLe32(header, ColorTableBuffer::kHeaderSize);
    PutLe32(header + 4, static_cast<uint32_t>(picture.width));
    // The sign carries the row order: positive for bottom-up, negative for top-down. The height is
    // above zero here, so negating it cannot overflow.
    PutLe32(header + 8, static_cast<uint32_t>(encoder.UpSideDown() ? picture.height : -picture.height));
    PutLe16(header + 12, 1);
    PutLe16(header + 14, static_cast<uint16_t>(layout.bitsPerPixel));
    PutLe32(header + 20, static_cast<uint32_t>(layout.sizeImage));
    return OkStatus();
}

} // namespace

Status DescribeCapture(const Picture& picture, const ISavePicture& encoder, ColorTableBuffer& table) {
    CaptureLayout layout;
    ColorTableBuffer captured;
    const Status status = Describe(picture, encoder, layout, captured);
    if (status.ok()) table = captured;
    return status;
}

Status CapturePicture(const Picture& picture, const ISavePicture& encoder, std::vector<uint8_t>& bits,
                      ColorTableBuffer& table) {
    CaptureLayout layout;
    ColorTableBuffer captured;
    const Status status = Describe(picture, encoder, layout, captured);
    if (!status.ok()) return status;
    const bool upSideDown = encoder.UpSideDown();
    const bool paletized = encoder.Paletized();
    const int bitsPerPixel = layout.bitsPerPixel;
    const int64_t rowLength = layout.rowLength;
    // The zeros matter for 24-bit rows: the loop below writes width * 3 bytes of each, and the
    // filler after them keeps this value.
    bits.assign(static_cast<size_t>(layout.sizeImage), 0);

    if (paletized) {
        CapturePaletted(picture, upSideDown, bits.data(), rowLength,
                        captured.bytes.data() + ColorTableBuffer::kHeaderSize);
    } else {
        for (int32_t row = 0; row < picture.height; ++row) {
            // Only the source row is mirrored, the output is filled front to back: with 3 rows and
            // a bottom-up encoder, row 0 reads y = 2.
            const int32_t y = upSideDown ? picture.height - 1 - row : row;
            const uint8_t* src = picture.pixels + static_cast<int64_t>(y) * picture.stride;
            uint8_t* dst = bits.data() + row * rowLength;
            if (bitsPerPixel == 32) {
                std::memcpy(dst, src, static_cast<size_t>(picture.width) * 4);
            } else {
                // The source moves 4 bytes and the target 3, so the fourth byte of each pixel is
                // dropped and the order of the others is kept.
                for (int32_t x = 0; x < picture.width; ++x, src += 4, dst += 3) {
                    dst[0] = src[0];
                    dst[1] = src[1];
                    dst[2] = src[2];
                }
            }
        }
    }
    table = captured;
    return OkStatus();
}

} // namespace pixquill
