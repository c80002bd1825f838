// Draws the program's three images, data/font.png, data/cursor.png and data/star.png, or the
// desktop icons of the installed program, the same star at the icon sizes.
//
//     makeimages OUTPUT_DIRECTORY [FONT_FILE]
//     makeimages --icons OUTPUT_DIRECTORY
//
// FONT_FILE is the TrueType font the glyphs are rendered from; DejaVu Sans by default. The icons
// are drovna-48.png, drovna-64.png and drovna-128.png.

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const DefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int FontPixelSize = 13;

struct Rgba {
    std::uint8_t r, g, b, a;
};

// Fully transparent pixels are exactly transparent black: that is what the font's reader takes
// for background.
const Rgba Clear = {0, 0, 0, 0};

struct Image {
    Image(int width, int height) : width(width), height(height), pixels(width * height, Clear) {}

    Rgba& At(int x, int y) { return pixels.at(static_cast<size_t>(y * width + x)); }

    int width;
    int height;
    std::vector<Rgba> pixels;
};

void WritePng(const Image& image, const std::string& path)
{
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + png.message);
}

// White ink of the given coverage.
Rgba Ink(int coverage)
{
    if (coverage <= 0) return Clear;
    return {255, 255, 255, static_cast<std::uint8_t>(std::min(coverage, 255))};
}

// FreeType's rendering of one character, as coverage values, trimmed to its inked columns.
struct Glyph {
    int width = 0;
    int rows = 0;
    int top = 0;  // rows above the baseline
    std::vector<int> coverage;

    int At(int x, int y) const { return coverage[static_cast<size_t>(y * width + x)]; }
    bool ColumnInked(int x) const
    {
        for (int y = 0; y < rows; ++y)
            if (At(x, y) > 0) return true;
        return false;
    }
};

Glyph Render(FT_Face face, unsigned long code)
{
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
        throw std::runtime_error("cannot render character " + std::to_string(code));
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    Glyph full;
    full.width = static_cast<int>(bitmap.width);
    full.rows = static_cast<int>(bitmap.rows);
    full.top = face->glyph->bitmap_top;
    for (int y = 0; y < full.rows; ++y)
        for (int x = 0; x < full.width; ++x)
            full.coverage.push_back(bitmap.buffer[y * bitmap.pitch + x]);

    int first = 0;
    while (first < full.width && !full.ColumnInked(first)) ++first;
    int last = full.width - 1;
    while (last >= first && !full.ColumnInked(last)) --last;
    if (first > last) throw std::runtime_error("no ink in character " + std::to_string(code));
    Glyph glyph = full;
    glyph.width = last - first + 1;
    glyph.coverage.clear();
    for (int y = 0; y < full.rows; ++y)
        for (int x = first; x <= last; ++x) glyph.coverage.push_back(full.At(x, y));
    return glyph;
}

// The font image is one row of glyphs for the characters '!' to '~', each a run of inked
// columns with an empty column on either side. Strokes that stand apart, like the two of the
// double quote, are joined by pixels of alpha 1, which count as ink but do not show.
Image DrawFont(const std::string& fontFile)
{
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0)
        throw std::runtime_error("cannot open " + fontFile);
    FT_Set_Pixel_Sizes(face, 0, FontPixelSize);
    std::vector<Glyph> glyphs;
    for (unsigned long code = '!'; code <= '~'; ++code) glyphs.push_back(Render(face, code));
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    int ascent = 0;
    int descent = 0;
    int width = 1;
    for (const Glyph& glyph : glyphs) {
        ascent = std::max(ascent, glyph.top);
        descent = std::max(descent, glyph.rows - glyph.top);
        width += glyph.width + 1;
    }

    Image image(width, ascent + descent);
    int left = 1;
    for (const Glyph& glyph : glyphs) {
        const int top = ascent - glyph.top;
        for (int x = 0; x < glyph.width; ++x) {
            for (int y = 0; y < glyph.rows; ++y) image.At(left + x, top + y) = Ink(glyph.At(x, y));
            if (!glyph.ColumnInked(x)) image.At(left + x, ascent - 1) = Ink(1);
        }
        left += glyph.width + 1;
    }
    return image;
}

// The pointer: white with a dark outline, its tip at (1, 1), since the program draws the image
// one pixel up and left of the pointer.
Image DrawCursor()
{
    const char* const rows[] = {
        "X           ", "XX          ", "XoX         ", "XooX        ", "XoooX       ",
        "XooooX      ", "XoooooX     ", "XooooooX    ", "XoooooooX   ", "XooooooooX  ",
        "XoooooXXXXX ", "XooXooX     ", "XoX XooX    ", "XX  XooX    ", "X    XooX   ",
        "     XooX   ", "      XooX  ", "      XooX  ", "       XX   ",
    };
    const int height = sizeof rows / sizeof rows[0];
    const int width = static_cast<int>(std::string(rows[0]).size());
    Image image(width + 2, height + 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rows[y][x] == 'X') image.At(x + 1, y + 1) = {24, 24, 32, 255};
            if (rows[y][x] == 'o') image.At(x + 1, y + 1) = {255, 255, 255, 255};
        }
    }
    return image;
}

// A round star: a white-hot core in a warm glow that fades out before the image's edge.
Image DrawStar(int size)
{
    const double centre = (size - 1) / 2.0;
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - centre, y - centre) / (size / 2.0);
            const double core = std::exp(-(r / 0.18) * (r / 0.18));
            const double glow = std::pow(std::max(0.0, 1.0 - r), 2.2);
            const double alpha = std::min(1.0, core + 0.9 * glow);
            const auto a = static_cast<int>(std::lround(alpha * 255));
            if (a == 0) continue;
            const auto mix = [core](int tint) {
                return static_cast<std::uint8_t>(std::lround(tint + (255 - tint) * core));
            };
            image.At(x, y) = {mix(255), mix(214), mix(150), static_cast<std::uint8_t>(a)};
        }
    }
    return image;
}

const int StarSize = 64;
const int IconSizes[] = {48, 64, 128};

void DrawData(const std::string& directory, const std::string& fontFile)
{
    WritePng(DrawFont(fontFile), directory + "/font.png");
    WritePng(DrawCursor(), directory + "/cursor.png");
    WritePng(DrawStar(StarSize), directory + "/star.png");
}

void DrawIcons(const std::string& directory)
{
    for (const int size : IconSizes)
        WritePng(DrawStar(size), directory + "/drovna-" + std::to_string(size) + ".png");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool icons = args.size() == 2 && args[0] == "--icons";
    const bool data = !args.empty() && args.size() <= 2 && args[0].rfind("--", 0) != 0;
    if (!icons && !data) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT_DIRECTORY [FONT_FILE]\n"
                     "       %s --icons OUTPUT_DIRECTORY\n",
                     argv[0], argv[0]);
        return 2;
    }
    try {
        if (icons)
            DrawIcons(args[1]);
        else
            DrawData(args[0], args.size() == 2 ? args[1] : DefaultFont);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
