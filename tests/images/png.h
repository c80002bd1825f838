#ifndef TEST_PNG_H
#define TEST_PNG_H

#include <cstdint>
#include <string>

// The pieces of a PNG file, for writing test images, good and bad, byte by byte.
namespace png {

std::string Signature();
// A chunk: its length, type, data and the CRC of type and data.
std::string Chunk(const std::string& type, const std::string& data);
// IHDR's data: 8 bits per channel, RGBA or RGB, not interlaced.
std::string Header(std::uint32_t width, std::uint32_t height, bool alpha);
// A zlib stream that holds the data in stored (uncompressed) blocks.
std::string Stored(const std::string& data);

}  // namespace png

#endif
