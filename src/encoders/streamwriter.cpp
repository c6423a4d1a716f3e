/*
 * Collects bytes in a vector and appends numbers high byte first. The 16- and 32-bit writes lay
 * their bytes out in a small local array and append it through writeBytes; a float travels as the
 * integer with the same bits.
 */
#include "encoders/streamwriter.h"

#include "encoders/bytes.h"

#include <bit>
#include <climits>
#include <zlib.h>

namespace pixquill {

void StreamWriter::OpenStream(int32_t capacity) {
    CloseStream();
    Reserve(capacity);
}

void StreamWriter::CloseStream() {
    // Swapping with an empty temporary frees the memory, which clear() would keep.
    std::vector<uint8_t>().swap(m_bits);
}

void StreamWriter::Reserve(int32_t capacity) {
    // A negative capacity cast to size_t would become a huge request, so only positive ones pass.
    if (capacity > 0) m_bits.reserve(static_cast<size_t>(capacity));
}

void StreamWriter::writeBytes(const uint8_t* bytes, int32_t length) {
    if (length > 0) m_bits.insert(m_bits.end(), bytes, bytes + length);
}

void StreamWriter::writeByte(uint8_t value) {
    m_bits.push_back(value);
}

void StreamWriter::writeShort(int16_t value) {
    uint8_t b[2];
    PutBe16(b, static_cast<uint16_t>(value));
    writeBytes(b, 2);
}

void StreamWriter::writeFloat(float value) {
    writeInt(std::bit_cast<int32_t>(value));
}

void StreamWriter::writeInt(int32_t value) {
    uint8_t b[4];
    PutBe32(b, static_cast<uint32_t>(value));
    writeBytes(b, 4);
}

void StreamWriter::writeString(const std::string& text) {
    m_bits.insert(m_bits.end(), text.begin(), text.end());
}

bool StreamWriter::writeLString(const std::string& text) {
    // Tested before anything is written, as 32767 is the largest length an int16_t holds. "abc"
    // gives 00 03 61 62 63.
    if (text.size() > 32767) return false;
    writeShort(static_cast<int16_t>(text.size()));
    writeString(text);
    return true;
}

uint16_t StreamWriter::ReverseShort(uint16_t value) {
    return static_cast<uint16_t>(value << 8 | value >> 8);
}

uint32_t StreamWriter::ReverseLong(uint32_t value) {
    return __builtin_bswap32(value);
}

uint32_t StreamWriter::UpdateCRC32(uint32_t crc, const uint8_t* data, size_t length) {
    // zlib's crc32 takes at most a uInt at a time.
    while (length > 0) {
        const uInt piece = length > UINT_MAX ? UINT_MAX : static_cast<uInt>(length);
        crc = static_cast<uint32_t>(::crc32(crc, data, piece));
        data += piece;
        length -= piece;
    }
    // With length 0 the loop never runs and crc comes back unchanged, so an empty buffer's null
    // pointer does not reach zlib.
    return crc;
}

} // namespace pixquill
