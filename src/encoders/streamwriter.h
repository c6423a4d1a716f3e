#pragma once
// A growable in-memory byte buffer with big-endian typed writes and the
// CRC-32 of its content. The PNG encoder builds its chunks in one: the size
// gives the chunk length and the CRC the chunk's check value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixquill {

class StreamWriter {
public:
    // Discards the content and reserves room for capacity bytes.
    void OpenStream(int32_t capacity);
    void CloseStream();
    int32_t Size() const { return static_cast<int32_t>(m_bits.size()); }
    const uint8_t* data() const { return m_bits.data(); }
    std::vector<uint8_t> ToByteArray() const { return m_bits; }
    void Reserve(int32_t capacity);

    void writeBytes(const uint8_t* bytes, int32_t length);
    void writeByte(uint8_t value);
    void writeShort(int16_t value);
    void writeFloat(float value);
    void writeInt(int32_t value);
    // One byte a character: the callers write ASCII chunk names.
    void writeString(const std::string& text);
    // The length as a 16-bit value, then the text; false (nothing written)
    // for a text longer than 32 767 characters.
    bool writeLString(const std::string& text);

    static uint16_t ReverseShort(uint16_t value);
    static uint32_t ReverseLong(uint32_t value);

    // CRC-32 of ISO 3309 / ITU-T V.42, as PNG and zlib use it.
    uint32_t CRC32() const { return UpdateCRC32(0, m_bits.data(), m_bits.size()); }
    // The same CRC carried over pieces of data, starting from 0.
    static uint32_t UpdateCRC32(uint32_t crc, const uint8_t* data, size_t length);

private:
    std::vector<uint8_t> m_bits;
};

} // namespace pixquill
