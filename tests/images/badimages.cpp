#include "badimages.h"

#include <fstream>
#include <sstream>

#include "picture.h"
#include "png.h"

namespace {

const std::string NotFound = "File not found or the file is corrupted";
const std::string Corrupted = "Font file corrupted";
const std::string Loads = "";

const Rgba White = {255, 255, 255, 255};

// A font strip: glyphs two columns wide with one empty column before each, and `tail` empty
// columns after the last.
std::string Strip(int glyphs, int height, int tail, Rgba background = TransparentBlack)
{
    Picture picture(glyphs * 3 + tail, height, background);
    for (int glyph = 0; glyph < glyphs; ++glyph) picture.Fill(1 + glyph * 3, 0, 2, height, White);
    return picture.Png(true);
}

std::string HugeHeader()
{
    return png::Signature() + png::Chunk("IHDR", png::Header(30000, 30000, true));
}

using Bytes = std::optional<std::string>;

}  // namespace

std::vector<BadImage> BadImages()
{
    return {
        {"missing", [](const std::string&) { return Bytes(); }, NotFound, NotFound},
        {"empty", [](const std::string&) { return Bytes(""); }, NotFound, NotFound},
        {"plain text", [](const std::string&) { return Bytes("This is no image.\n"); }, NotFound,
         NotFound},
        {"PNG cut short",
         [](const std::string& committed) { return Bytes(committed.substr(0, committed.size() / 2)); },
         NotFound, NotFound},
        {"PNG cut after its header",
         [](const std::string& committed) { return Bytes(committed.substr(0, 33)); }, NotFound,
         NotFound},
        // libpng's warning about the text chunk's stale bytes went on for ever.
        {"PNG cut after a text chunk",
         [](const std::string&) {
             return Bytes(png::Signature() + png::Chunk("IHDR", png::Header(2, 2, true)) +
                          png::Chunk("tEXt", std::string("Comment\0cut here", 16)));
         },
         NotFound, NotFound},
        {"30000 x 30000 header, nothing after", [](const std::string&) { return Bytes(HugeHeader()); },
         NotFound, NotFound},
        {"30000 x 30000 header, garbage data",
         [](const std::string&) {
             return Bytes(HugeHeader() + png::Chunk("IDAT", std::string(64, '\x5a')) +
                          png::Chunk("IEND", ""));
         },
         NotFound, NotFound},
        {"16384 pixels wide",
         [](const std::string&) { return Bytes(Picture(16384, 1, White).Png(true)); }, NotFound,
         NotFound},
        {"1 x 1", [](const std::string&) { return Bytes(Picture(1, 1, White).Png(true)); },
         Corrupted, Loads},
        {"font on transparent white",
         [](const std::string&) { return Bytes(Strip(94, 14, 1, {255, 255, 255, 0})); }, Corrupted,
         Loads},
        {"font 1 pixel high", [](const std::string&) { return Bytes(Strip(94, 1, 1)); }, Loads,
         Loads},
        {"93 glyphs", [](const std::string&) { return Bytes(Strip(93, 14, 1)); }, Corrupted, Loads},
        {"94 glyphs to the edge", [](const std::string&) { return Bytes(Strip(94, 14, 0)); },
         Corrupted, Loads},
        {"font 33000 pixels high", [](const std::string&) { return Bytes(Strip(94, 33000, 1)); },
         Loads, Loads},
    };
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
