#pragma once
// The nine format encoders. Each writes one file format from the capture it
// asks for; see the .cpp of each for its byte layout.

#include "encoders/savepicture.h"

namespace pixquill {

// Common answers of an encoder; the subclass writes the file.
class EncoderBase : public ISavePicture {
public:
    EncoderBase(std::vector<std::string> extensions, bool hasAlpha, bool upSideDown, bool paletized)
        : m_extensions(std::move(extensions)), m_hasAlpha(hasAlpha), m_upSideDown(upSideDown),
          m_paletized(paletized) {}
    bool HasAlpha() const override { return m_hasAlpha; }
    bool UpSideDown() const override { return m_upSideDown; }
    bool Paletized() const override { return m_paletized; }
    const std::vector<std::string>& Extension() const override { return m_extensions; }

private:
    std::vector<std::string> m_extensions;
    bool m_hasAlpha;
    bool m_upSideDown;
    bool m_paletized;
};

// Uncompressed 32-bit Windows bitmap, rows stored top-down.
class BMPEncoder final : public EncoderBase {
public:
    BMPEncoder() : EncoderBase({"BMP", "RLE", "DIB"}, true, false, false) {}
    Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                       const std::string& filename) override;
    // The rows are written from the host's picture as they lie: a picture
    // of hundreds of megabytes is neither copied nor held twice.
    bool ReadsPictureInPlace() const override { return true; }
    Status SavePictureInPlace(const Picture& picture, const std::string& filename) override;
};

// PNG, truecolour with alpha; pure black becomes fully transparent.
class PNGEncoder final : public EncoderBase {
public:
    PNGEncoder() : EncoderBase({"PNG"}, true, false, false) {}
    Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                       const std::string& filename) override;
    // The scanlines are made from the host's rows as they lie.
    bool ReadsPictureInPlace() const override { return true; }
    Status SavePictureInPlace(const Picture& picture, const std::string& filename) override;
};

// JPEG at quality 100 through libjpeg.
class JPGEncoder final : public EncoderBase {
public:
    JPGEncoder() : EncoderBase({"JPE", "JPG", "JPEG"}, false, false, false) {}
    Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                       const std::string& filename) override;
};

// PCX version 5, three run-length encoded 8-bit planes.
class PCXEncoder final : public EncoderBase {
public:
    PCXEncoder() : EncoderBase({"PCX"}, true, false, false) {}
    Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                       const std::string& filename) override;
};

// Targa type 10, run-length encoded 24-bit, bottom row first.
class TGAEncoder final : public EncoderBase {
public:
    TGAEncoder() : EncoderBase({"TGA"}, true, true, false) {}
    Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                       const std::string& filename) override;
};

// Icon and cursor files holding one 24-bit image with an all-opaque mask;
// they differ only in the directory's type and two 16-bit fields.
class IconFileEncoder : public EncoderBase {
public:
    IconFileEncoder(const char* extension, bool cursor)
        : EncoderBase({extension}, false, true, false), m_cursor(cursor) {}
    Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                       const std::string& filename) override;

private:
    bool m_cursor;
};

class ICOEncoder final : public IconFileEncoder {
public:
    ICOEncoder() : IconFileEncoder("ICO", false) {}
};

class CUREncoder final : public IconFileEncoder {
public:
    CUREncoder() : IconFileEncoder("CUR", true) {}
};

// GIF89a with the capture's 256-entry colour table and LZW image data.
class GIFEncoder final : public EncoderBase {
public:
    explicit GIFEncoder(const ColorTableBuffer& table)
        : EncoderBase({"GIF"}, true, false, true), m_table(table) {}
    Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                       const std::string& filename) override;

private:
    const ColorTableBuffer& m_table;
};

// Uncompressed big-endian RGB TIFF, one strip.
class TIFFEncoder final : public EncoderBase {
public:
    TIFFEncoder() : EncoderBase({"TIF", "TIFF"}, true, false, false) {}
    Status SavePicture(int32_t width, int32_t height, int32_t SizeImage, std::vector<uint8_t>& bits,
                       const std::string& filename) override;
};

} // namespace pixquill
