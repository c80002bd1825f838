#include "badimages.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "picture.h"
#include "png.h"

namespace {

namespace fs = std::filesystem;

const std::string NotFound = "File not found or the file is corrupted";
const std::string Corrupted = "Font file corrupted";
const std::string Loads = "";

const Rgba White = {255, 255, 255, 255};

// Sparse, so that no test writes gigabytes to the disk.
const std::uintmax_t Gigabytes = std::uintmax_t(5) << 30;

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

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void Check(bool done, const std::string& what, const std::string& path)
{
    if (!done) throw std::runtime_error("cannot make " + what + " " + path);
}

using Place = std::function<void(const std::string& path, const std::string& committed)>;

// A file of the bytes that `bytes` makes of the committed image.
Place Bytes(const std::function<std::string(const std::string& committed)>& bytes)
{
    return [bytes](const std::string& path, const std::string& committed) {
        Write(path, bytes(committed));
    };
}

Place Fixed(const std::string& bytes)
{
    return Bytes([bytes](const std::string&) { return bytes; });
}

// The committed image, or nothing, followed by gigabytes of zeros that take no room on disk.
Place Sparse(bool image)
{
    return [image](const std::string& path, const std::string& committed) {
        Write(path, image ? committed : "");
        fs::resize_file(path, (image ? committed.size() : 0) + Gigabytes);
    };
}

BadImage File(const std::string& name, Place place, const std::string& asFont,
              const std::string& asSprite)
{
    return {name, std::move(place), asFont, asSprite, true};
}

// Not made of bytes alone, or too big to seed the fuzzer with.
BadImage Special(const std::string& name, Place place)
{
    return {name, std::move(place), NotFound, NotFound, false};
}

}  // namespace

std::vector<BadImage> BadImages()
{
    return {
        Special("missing", [](const std::string&, const std::string&) {}),
        File("empty", Fixed(""), NotFound, NotFound),
        File("plain text", Fixed("This is no image.\n"), NotFound, NotFound),
        File("PNG cut short", Bytes([](const std::string& committed) {
                 return committed.substr(0, committed.size() / 2);
             }),
             NotFound, NotFound),
        File("PNG cut after its header",
             Bytes([](const std::string& committed) { return committed.substr(0, 33); }), NotFound,
             NotFound),
        // libpng's warning about the text chunk's stale bytes went on for ever.
        File("PNG cut after a text chunk",
             Fixed(png::Signature() + png::Chunk("IHDR", png::Header(2, 2, true)) +
                   png::Chunk("tEXt", std::string("Comment\0cut here", 16))),
             NotFound, NotFound),
        File("30000 x 30000 header, nothing after", Fixed(HugeHeader()), NotFound, NotFound),
        File("30000 x 30000 header, garbage data",
             Fixed(HugeHeader() + png::Chunk("IDAT", std::string(64, '\x5a')) +
                   png::Chunk("IEND", "")),
             NotFound, NotFound),
        File("16384 pixels wide", Fixed(Picture(16384, 1, White).Png(true)), NotFound, NotFound),
        File("1 x 1", Fixed(Picture(1, 1, White).Png(true)), Corrupted, Loads),
        File("font on transparent white", Fixed(Strip(94, 14, 1, {255, 255, 255, 0})), Corrupted,
             Loads),
        File("font 1 pixel high", Fixed(Strip(94, 1, 1)), Loads, Loads),
        File("93 glyphs", Fixed(Strip(93, 14, 1)), Corrupted, Loads),
        File("94 glyphs to the edge", Fixed(Strip(94, 14, 0)), Corrupted, Loads),
        File("font 33000 pixels high", Fixed(Strip(94, 33000, 1)), Loads, Loads),
        Special("directory",
                [](const std::string& path, const std::string&) {
                    Check(fs::create_directory(path), "directory", path);
                }),
        // It never ends.
        Special("link to /dev/zero",
                [](const std::string& path, const std::string&) {
                    fs::create_symlink("/dev/zero", path);
                }),
        // Nobody writes to it, so opening it to read waits for ever.
        Special("named pipe",
                [](const std::string& path, const std::string&) {
                    Check(mkfifo(path.c_str(), 0644) == 0, "named pipe", path);
                }),
        Special("committed image without read permission",
                [](const std::string& path, const std::string& committed) {
                    Write(path, committed);
                    fs::permissions(path, fs::perms::none);
                }),
        Special("5 GiB of zeros", Sparse(false)),
        Special("committed image followed by 5 GiB of zeros", Sparse(true)),
    };
}
