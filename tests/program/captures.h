#ifndef CAPTURES_H
#define CAPTURES_H

// Reading a screen back: captures of a whole screen as pixels, the areas lit on them, the pixels
// in which two of them differ, and areas that have come to rest.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace harness {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& other) const;
};

// A screenshot of a whole screen.
class Image {
public:
    Image(int width, int height, std::vector<std::uint8_t> rgb);
    int Width() const { return width; }
    int Height() const { return height; }
    Rgb At(int x, int y) const;
    // Pixels in the rectangle whose brightest channel exceeds the threshold.
    int CountLit(int x, int y, int w, int h, int threshold = 40) const;
    void SavePng(const std::string& path) const;

private:
    int width;
    int height;
    std::vector<std::uint8_t> rgb;
};

// The screen of this size from what the shell command writes, as convert reads it from the
// source given (such as "xwd:-", or "-" for a format convert tells by itself); nothing when the
// command writes less.
std::optional<Image> Capture(const std::string& command, const std::string& source, int width,
                             int height);

// A rectangle of the screen.
struct Area {
    int x, y, w, h;
};

// Pixels of the area in which the two images differ by more than the tolerance in a channel.
// The program's 16-bit screen reaches X's 8 bits a channel as the SDL implementation expands it:
// classic SDL shifts 5 bits into 8 (31 shows as 248), sdl12-compat's texture rounds (31 shows as
// 255), and the renderings of reference.h expand as SDL_GetRGB does; the default allows exactly
// that spread, 7. Both sides come from the same SDL, so the glyphs' edges, which the two SDLs
// blend otherwise, agree.
int Mismatches(const Image& a, const Image& b, const Area& area, int tolerance = 7);

// The bounding box of the pixels brighter than the threshold in the area; w and h are 0 when
// there are none.
Area LitBox(const Image& image, const Area& area, int threshold = 40);

// The area `look` finds on each new screenshot, once it is the same, and not empty, for as long
// as a few of the program's frames take: two screenshots alike may be of one frame, should the
// program draw slowly, as under an emulator. Empty when nothing came to rest in the time.
Area StillArea(const std::function<Area()>& look,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace harness

#endif
