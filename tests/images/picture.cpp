/*
 * Holds test pixels in memory and gives them out as an SDL surface, as PNG bytes or as a temporary
 * TGA file. Each form walks the same array row by row from the top, with pixel (x, y) at y * width
 * + x, so all three show the same picture. Without alpha, the fourth channel is dropped.
 */
#include "picture.h"

#include "png.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

Picture::Picture(int width, int height, Rgba fill)
    : width(width), height(height), pixels(static_cast<size_t>(width * height), fill)
{
}

// x must stay below width: at() throws only outside the whole array, so in a picture 4 wide, (4,
// 0) lands on (0, 1).
void Picture::Set(int x, int y, Rgba colour)
{
    pixels.at(static_cast<size_t>(y * width + x)) = colour;
}

void Picture::Fill(int x, int y, int w, int h, Rgba colour)
{
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) Set(column, row, colour);
}

OwnedSurface Picture::Surface(bool alpha) const
{
    OwnedSurface surface(
        alpha ? SDL_CreateRGBSurface(0, width, height, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)
              : SDL_CreateRGBSurface(0, width, height, 24, 0xFF, 0xFF00, 0xFF0000, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y * width + x)];
            const Uint32 value = SDL_MapRGBA(surface->format, p.r, p.g, p.b, p.a);
            // Rows are stepped by pitch because SDL may pad them: 3 pixels of 24 bits take 9
            // bytes, but the pitch is 12.
            Uint8* at = static_cast<Uint8*>(surface->pixels) + y * surface->pitch +
                        x * surface->format->BytesPerPixel;
            // SDL keeps a pixel's bytes in the processor's order, those of 24-bit pixels too.
            const int bytes = surface->format->BytesPerPixel;
            for (int byte = 0; byte < bytes; ++byte) {
                // The masks put red in the lowest bits, so byte 0 is red on little-endian; on
                // big-endian with 3 bytes it takes shift 2, blue.
                const int shift = SDL_BYTEORDER == SDL_BIG_ENDIAN ? bytes - 1 - byte : byte;
                at[byte] = static_cast<Uint8>(value >> (8 * shift));
            }
        }
    }
    return surface;
}

std::string Picture::Png(bool alpha) const
{
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y * width + x)];
            raw += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
            if (alpha) raw += static_cast<char>(p.a);
        }
    }
    return png::Signature() + png::Chunk("IHDR", png::Header(width, height, alpha)) +
           png::Chunk("IDAT", png::Stored(raw)) + png::Chunk("IEND", "");
}

namespace {

// A name that no other file has, made with the file: tests run side by side in processes of their
// own, whose ids do not tell them apart everywhere (under Node.js every WebAssembly program is
// process 42).
std::string UniquePath()
{
    std::string path = ::testing::TempDir() + "drovna-XXXXXX.tga";
    // Replaces the X's in place; 4 is the length of ".tga", which must stay last.
    const int file = mkstemps(path.data(), 4);
    if (file < 0)
        ADD_FAILURE() << "cannot make " << path;
    else
        close(file);
    return path;
}

// Low byte first, as TGA wants: 300 is written as 0x2C, 0x01.
void PutShort(std::ofstream& out, int value)
{
    out.put(static_cast<char>(value & 0xFF));
    out.put(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

ImageFile::ImageFile(const Picture& picture, bool alpha) : path(UniquePath())
{
    std::ofstream out(path, std::ios::binary);
    const char start[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // uncompressed true colour
    out.write(start, sizeof start);
    PutShort(out, picture.width);
    PutShort(out, picture.height);
    out.put(static_cast<char>(alpha ? 32 : 24));
    // Tells readers that the top row comes first, matching the order of the pixels; the low bits
    // give the alpha depth.
    const int topLeftOrigin = 0x20;
    out.put(static_cast<char>(topLeftOrigin | (alpha ? 8 : 0)));
    // TGA stores blue first.
    for (const Rgba& p : picture.pixels) {
        out.put(static_cast<char>(p.b));
        out.put(static_cast<char>(p.g));
        out.put(static_cast<char>(p.r));
        if (alpha) out.put(static_cast<char>(p.a));
    }
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

ImageFile::~ImageFile()
{
    std::remove(path.c_str());
}
