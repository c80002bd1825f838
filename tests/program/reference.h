#ifndef REFERENCE_H
#define REFERENCE_H

// What the program's frames should show, drawn in this process with the program's own images
// and library on SDL's dummy video driver, to be compared with screenshots of the real thing.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "harness.h"

namespace harness {

// A rectangle of the screen.
struct Area {
    int x, y, w, h;
};

// The overlay's area: fourteen lines of text at (5, 5).
Area OverlayArea();
// The area of one overlay line, numbered from 1.
Area OverlayLine(int line);

// The overlay's text for a camera line, a star count and a count of calculations per frame.
std::string OverlayText(const std::string& cameraLine, int stars, int calculationsPerFrame);

// A black screen with the text printed at (x, y), as the overlay is printed at (5, 5).
Image RenderText(const std::string& text, int x = 5, int y = 5);
// A black screen with one star of the mass centred on (x, y), as a body is drawn.
Image RenderStar(float mass, int x, int y);
// A black screen with the pointer image for a pointer at (x, y): its top-left corner a pixel up
// and left of it, so that its tip, the image's pixel (1, 1), is there.
Image RenderPointer(int x, int y);

// The whole number that the overlay line shows after the prefix and before `then`, or at the
// line's end where `then` is empty, read by matching the line against renderings of candidate
// digits; -1 when the line does not start with the prefix.
long ReadNumber(const Image& screen, int line, const std::string& prefix,
                const std::string& then = "");
// The overlay's count of stars (line 13) and of calculations per frame (line 14) on the screen;
// -1 when the line cannot be read.
long StarsShown(const Image& screen);
long CalculationsPerFrameShown(const Image& screen);
// The view's horizontal position, as the overlay's camera line (line 12) shows it; nothing when
// the line cannot be read.
std::optional<long> CameraXShown(const Image& screen);

// Pixels of the area in which the two images differ by more than the tolerance in a channel.
// The program's 16-bit screen reaches X's 8 bits a channel as the SDL implementation expands it:
// classic SDL shifts 5 bits into 8 (31 shows as 248), sdl12-compat's texture rounds (31 shows as
// 255), and the renderings here expand as SDL_GetRGB does; the default allows exactly that
// spread, 7. Both sides come from the same SDL, so the glyphs' edges, which the two SDLs blend
// otherwise, agree.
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
