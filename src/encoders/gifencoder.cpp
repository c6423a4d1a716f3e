// GIF89a: logical screen of the picture's size with a 256-entry global
// colour table taken from the capture, one image without interlacing or
// extension blocks, LZW data with minimum code size 8, trailer.
//
// The LZW dictionary is a tree kept in three fixed arrays (first child, next
// sibling, character); a code's children are found by walking its sibling
// list. Codes start at 9 bits and grow when the code just added reaches
// 2^width; when code 4094 has been added, a clear code (12 bits) starts the
// dictionary afresh, so code 4095 is never used.
#include "encoders/bytes.h"
#include "encoders/encoderclasses.h"
#include "encoders/outputfile.h"
#include "encoders/status.h"

#include <array>
#include <cstring>
#include <memory>

namespace pixquill {

namespace {

// Packs codes least significant bit first into data sub-blocks of at most
// 255 bytes, each written as soon as it is complete.
class CodeWriter {
public:
    explicit CodeWriter(OutputFile& file) : m_file(file) {}

    void Output(uint32_t code, int bits) {
        int free = m_freeBits;
        uint32_t mask = (1u << free) - 1;
        while (bits >= free) {
            m_buffer[m_index] = static_cast<uint8_t>(m_buffer[m_index] | (code & mask) << (8 - free));
            m_buffer[++m_index] = 0;
            code >>= free;
            bits -= free;
            free = 8;
            mask = 255;
        }
        if (bits > 0) {
            m_buffer[m_index] =
                static_cast<uint8_t>(m_buffer[m_index] | (code & ((1u << bits) - 1)) << (8 - free));
            free -= bits;
        }
        m_freeBits = free;
        if (m_index >= 255) {
            m_file.WriteByte(255);
            m_file.Write(m_buffer.data(), 255);
            std::memmove(m_buffer.data(), m_buffer.data() + 255, static_cast<size_t>(m_index - 255 + 1));
            m_index -= 255;
        }
    }

    // The last sub-block, with the byte being filled when it holds any bits.
    void Flush() {
        const int complete = m_freeBits < 8 ? m_index + 1 : m_index;
        if (complete > 0) {
            m_file.WriteByte(static_cast<uint8_t>(complete));
            m_file.Write(m_buffer.data(), static_cast<size_t>(complete));
        }
    }

private:
    OutputFile& m_file;
    std::array<uint8_t, 260> m_buffer{};
    int m_index = 0;
    int m_freeBits = 8;
};

class LzwCompressor {
public:
    void Compress(const uint8_t* bits, int32_t width, int32_t height, OutputFile& file) {
        constexpr int kBits = 8; // always 256 colours
        constexpr int kStartWidth = kBits + 1;
        constexpr uint32_t kClear = 1u << kBits, kEnd = kClear + 1;
        uint32_t next = kClear + 2;
        int codeWidth = kStartWidth;
        for (uint32_t r = 0; r < kClear; ++r)
            m_character[r] = static_cast<uint8_t>(r);
        m_firstChild.fill(0);

        CodeWriter writer(file);
        file.WriteByte(kBits);
        writer.Output(kClear, codeWidth);

        const uint32_t filler = static_cast<uint32_t>((4 - width % 4) % 4);
        const uint8_t* pixel = bits;
        int32_t column = 0;
        auto nextPixel = [&]() {
            ++pixel;
            if (++column == width) {
                column = 0;
                pixel += filler;
            }
            return *pixel;
        };

        const int64_t count = static_cast<int64_t>(width) * height;
        uint32_t prefix = *pixel;
        for (int64_t k = 0; k < count;) {
            for (;;) {
                if (++k == count) {
                    writer.Output(prefix, codeWidth);
                    break;
                }
                const uint8_t value = nextPixel();
                uint32_t last = 0;
                uint32_t child = m_firstChild[prefix];
                while (child != 0 && m_character[child] != value) {
                    last = child;
                    child = m_nextSibling[child];
                }
                if (child != 0) {
                    prefix = child;
                    continue;
                }
                writer.Output(prefix, codeWidth);
                m_character[next] = value;
                m_firstChild[next] = 0;
                m_nextSibling[next] = 0;
                if (m_firstChild[prefix] == 0)
                    m_firstChild[prefix] = static_cast<uint16_t>(next);
                else
                    m_nextSibling[last] = static_cast<uint16_t>(next);
                prefix = value;
                break;
            }
            // Also after the last code, so the end code has the width a
            // decoder expects after reading that code.
            if (next == (1u << codeWidth)) ++codeWidth;
            if (++next == 4095) {
                m_firstChild.fill(0);
                writer.Output(kClear, codeWidth);
                codeWidth = kStartWidth;
                next = kClear + 2;
            }
        }
        writer.Output(kEnd, codeWidth);
        writer.Flush();
        file.WriteByte(0);
    }

private:
    std::array<uint16_t, 4096> m_firstChild{};
    std::array<uint16_t, 4096> m_nextSibling{};
    std::array<uint8_t, 4097> m_character{};
};

} // namespace

Status GIFEncoder::SavePicture(int32_t width, int32_t height, int32_t, std::vector<uint8_t>& bits,
                               const std::string& filename) {
    if (width > 32767 || height > 32767) return TooLargeStatus(width, height, "GIF");

    uint8_t header[13] = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(header + 6, static_cast<uint32_t>(width));
    PutLe16(header + 8, static_cast<uint32_t>(height));
    header[10] = 0xF7; // global table, colour resolution 7, not sorted, 256 entries
    uint8_t colours[768];
    const uint8_t* entries = m_table.colorEntries();
    for (int i = 0; i < 256; ++i) {
        colours[i * 3] = entries[i * 4 + 2];
        colours[i * 3 + 1] = entries[i * 4 + 1];
        colours[i * 3 + 2] = entries[i * 4];
    }
    uint8_t descriptor[10] = {0x2C};
    PutLe16(descriptor + 5, static_cast<uint32_t>(width));
    PutLe16(descriptor + 7, static_cast<uint32_t>(height));

    OutputFile file(filename);
    Status status = file.Open();
    if (!status.ok()) return status;
    file.Write(header, sizeof header);
    file.Write(colours, sizeof colours);
    file.Write(descriptor, sizeof descriptor);
    auto compressor = std::make_unique<LzwCompressor>();
    compressor->Compress(bits.data(), width, height, file);
    file.WriteByte(0x3B);
    return file.Commit();
}

} // namespace pixquill
