/*
 * Builds PNG files from strings of bytes, without a compressor. A file is the signature followed
 * by chunks, with the pixel rows wrapped as a zlib stream inside IDAT. Nothing checks that the
 * pieces agree, so a header may promise pixels that no chunk holds.
 */
#include "png.h"

#include <algorithm>

namespace png {

namespace {

std::string BigEndian(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::uint32_t Crc(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        // The subtraction gives all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t Adler(const std::string& bytes)
{
    std::uint32_t a = 1, b = 0;
    for (const char byte : bytes) {
        a = (a + static_cast<unsigned char>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

}  // namespace

std::string Signature()
{
    return "\x89PNG\r\n\x1a\n";
}

std::string Chunk(const std::string& type, const std::string& data)
{
    // The length counts the data alone: an empty IEND has length 0 but still a CRC over its type.
    return BigEndian(static_cast<std::uint32_t>(data.size())) + type + data +
           BigEndian(Crc(type + data));
}

std::string Header(std::uint32_t width, std::uint32_t height, bool alpha)
{
    const char depth = 8;
    const char colour = alpha ? 6 : 2;
    return BigEndian(width) + BigEndian(height) + std::string{depth, colour, 0, 0, 0};
}

std::string Stored(const std::string& data)
{
    const std::size_t Block = 65535;
    std::string stream = "\x78\x01";
    std::size_t at = 0;
    // The body runs at least once, so empty data still gets a final block. 70000 bytes make a
    // block of 65535 marked 0 and one of 4465 marked 1.
    do {
        const std::size_t size = std::min(Block, data.size() - at);
        const bool last = at + size == data.size();
        stream += static_cast<char>(last ? 1 : 0);
        stream += {static_cast<char>(size), static_cast<char>(size >> 8), static_cast<char>(~size),
                   static_cast<char>(~size >> 8)};
        stream += data.substr(at, size);
        at += size;
    } while (at < data.size());
    return stream + BigEndian(Adler(data));
}

}  // namespace png
