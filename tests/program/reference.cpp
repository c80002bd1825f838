/*
 * Draws what frames should look like and reads facts back out of screenshots by comparing them
 * with such drawings. The Render functions share one canvas, created on first use: each clears it,
 * draws, and returns the pixels as an image of its own, so a later drawing leaves earlier images
 * alone. Mismatches and LitBox do the pixel work, and ReadNumber builds on both to recognise text
 * by rendering guesses. StillArea uses none of this drawing; it only repeats a caller's
 * measurement until it settles.
 */
#include "reference.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "media/velkorn.h"
#include "media/velkornfont.h"
#include "media/velkornsprite.h"
#include "overlaytext.h"

namespace harness {

namespace {

// The drawing context, set up once per process.
class Canvas {
public:
    Canvas()
    {
        // Only this process draws on the dummy driver: the program under test gets its own
        // driver setting.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // SDL chooses its video driver during this call, so the variable has to be set before it.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        screen = SDL_SetVideoMode(1024, 768, 16, SDL_FULLSCREEN | SDL_HWACCEL | SDL_NOFRAME);
        if (screen == nullptr) throw std::runtime_error(SDL_GetError());
        unsetenv("SDL_VIDEODRIVER");
        context.Initialize(VK_HERE, screen);
        font = std::make_unique<VelkornFont>(VK_HERE, &context);
        font->Load(VK_HERE, RepositoryFile("data/font.png"));
        star.SetVelkorn(VK_HERE, &context);
        star.Load(VK_HERE, RepositoryFile("data/star.png"));
        star.SetFiltering(VK_HERE, true);
        pointer.SetVelkorn(VK_HERE, &context);
        pointer.Load(VK_HERE, RepositoryFile("data/cursor.png"));
    }

    Image Snapshot() const
    {
        std::vector<std::uint8_t> rgb;
        rgb.reserve(1024u * 768u * 3u);
        SDL_LockSurface(screen);
        for (int y = 0; y < screen->h; ++y) {
            // Rows are pitch bytes apart, which can be more than the width needs, so the step is
            // taken on a byte pointer. Reading Uint16 pixels relies on the 16 bits asked of
            // SDL_SetVideoMode.
            const auto* row = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
            for (int x = 0; x < screen->w; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(row[x], screen->format, &r, &g, &b);
                rgb.insert(rgb.end(), {r, g, b});
            }
        }
        SDL_UnlockSurface(screen);
        return Image(screen->w, screen->h, std::move(rgb));
    }

    // SDL owns this surface, so nothing here frees it.
    SDL_Surface* screen = nullptr;
    Velkorn context;
    std::unique_ptr<VelkornFont> font;
    VelkornSprite star;
    VelkornSprite pointer;
};

Canvas& TheCanvas()
{
    // Built on the first call, so even asking for an overlay line's area starts SDL, because the
    // font's height is needed. If the constructor throws, the next call tries again.
    static Canvas canvas;
    return canvas;
}

}  // namespace

Area OverlayArea()
{
    return {0, 0, 520, 5 + 14 * TheCanvas().font->GetHeight(VK_HERE)};
}

Area OverlayLine(int line)
{
    const int height = TheCanvas().font->GetHeight(VK_HERE);
    return {0, 5 + (line - 1) * height, 520, height};
}

std::string OverlayText(const std::string& cameraLine, int stars, int calculationsPerFrame)
{
    // The labels must stay equal to the prefixes that StarsShown, CalculationsPerFrameShown and
    // CameraXShown look for.
    return std::string(OverlayControls) + "Camera: " + cameraLine +
           "\nObject usage: " + std::to_string(stars) +
           "\nCalculations per frame: " + std::to_string(calculationsPerFrame) + "\n";
}

Image RenderText(const std::string& text, int x, int y)
{
    Canvas& canvas = TheCanvas();
    canvas.context.Clear(VK_HERE, 0, 0, 0);
    (*canvas.font)(VK_HERE) << text;
    canvas.font->SetPosition(VK_HERE, x, y);
    canvas.font->Print(VK_HERE);
    return canvas.Snapshot();
}

Image RenderStar(float mass, int x, int y)
{
    Canvas& canvas = TheCanvas();
    canvas.context.Clear(VK_HERE, 0, 0, 0);
    // The size grows with the fourth root of the mass: a mass of 625 gives 5 / 5 = 1, the image's
    // own size, and 10000 gives 2.
    const float scale = static_cast<float>(std::sqrt(std::sqrt(mass)) / 5.0);
    canvas.star.Scale(VK_HERE, static_cast<Sint16>(x), static_cast<Sint16>(y), scale, scale);
    return canvas.Snapshot();
}

Image RenderPointer(int x, int y)
{
    Canvas& canvas = TheCanvas();
    canvas.context.Clear(VK_HERE, 0, 0, 0);
    canvas.pointer.Draw(VK_HERE, static_cast<Sint16>(x - 1), static_cast<Sint16>(y - 1));
    return canvas.Snapshot();
}

// Grows the number digit by digit, keeping the first digit whose rendering still matches the
// screen. For "Object usage: 12" the prefix matches, then "1", then "12", after which the line is
// dark and the loop ends.
long ReadNumber(const Image& screen, int line, const std::string& prefix, const std::string& then)
{
    const Area row = OverlayLine(line);
    // Everything right of what a rendering of the text lights up must be dark on the screen,
    // and everything up to it must match.
    auto matches = [&](const std::string& text, bool complete) {
        const Image rendered = RenderText(text, 5, row.y);
        const Area lit = LitBox(rendered, row);
        // Text that lights nothing gives an empty strip, which matches any screen. Trailing spaces
        // do not widen the strip either.
        const int end = lit.w == 0 ? row.x : lit.x + lit.w;
        const Area upTo = {row.x, row.y, end - row.x, row.h};
        if (Mismatches(screen, rendered, upTo) != 0) return false;
        return !complete || LitBox(screen, {end + 1, row.y, row.w - end - 1, row.h}).w == 0;
    };
    if (!matches(prefix, false)) return -1;
    std::string digits;
    auto ends = [&] {
        return then.empty() ? matches(prefix + digits, true)
                            : matches(prefix + digits + then, false);
    };
    while (!ends()) {
        const std::size_t before = digits.size();
        for (char digit = '0'; digit <= '9' && digits.size() == before; ++digit)
            if (matches(prefix + digits + digit, false)) digits += digit;
        // Gives up when no digit fits, and past 12 digits, which also bounds the loop.
        if (digits.size() == before || digits.size() > 12) return -1;
    }
    // The line may end right after the prefix; std::stol would throw on an empty string.
    return digits.empty() ? -1 : std::stol(digits);
}

long StarsShown(const Image& screen)
{
    return ReadNumber(screen, 13, "Object usage: ");
}

long CalculationsPerFrameShown(const Image& screen)
{
    return ReadNumber(screen, 14, "Calculations per frame: ");
}

std::optional<long> CameraXShown(const Image& screen)
{
    // The minus sign belongs to the prefix, so ReadNumber returns the bare magnitude and its -1
    // can only mean failure.
    const long left = ReadNumber(screen, 12, "Camera: -", ",");
    if (left >= 0) return -left;
    const long right = ReadNumber(screen, 12, "Camera: ", ",");
    if (right >= 0) return right;
    return std::nullopt;
}

// A pixel counts once however many channels differ. The area is not clipped as in LitBox, so it
// must lie inside both images; an empty one gives 0.
int Mismatches(const Image& a, const Image& b, const Area& area, int tolerance)
{
    int count = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) {
            const Rgb p = a.At(x, y);
            const Rgb q = b.At(x, y);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                std::abs(p.b - q.b) > tolerance)
                ++count;
        }
    return count;
}

Area LitBox(const Image& image, const Area& area, int threshold)
{
    // The edges start inside out, so the first lit pixel sets all four, and right stays -1 if
    // there is none. Lit pixels at (10, 20) and (14, 22) give {10, 20, 5, 3}.
    int left = area.x + area.w, top = area.y + area.h, right = -1, bottom = -1;
    for (int y = std::max(0, area.y); y < std::min(image.Height(), area.y + area.h); ++y)
        for (int x = std::max(0, area.x); x < std::min(image.Width(), area.x + area.w); ++x) {
            const Rgb p = image.At(x, y);
            if (p.r <= threshold && p.g <= threshold && p.b <= threshold) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

bool Same(const Area& a, const Area& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

Area StillArea(const std::function<Area()>& look, std::chrono::milliseconds limit)
{
    // On this machine's own processor two screenshots in a row span a frame; under an emulator
    // the program's frames come a few times a second.
    const auto rest = std::chrono::milliseconds(Emulated ? 1500 : 0);
    Area seen{0, 0, 0, 0};
    auto since = std::chrono::steady_clock::now();
    const bool still = WaitFor(
        [&] {
            const Area now = look();
            const auto at = std::chrono::steady_clock::now();
            // An empty or changed area restarts the clock, so the first look never succeeds. With
            // a rest of 0 the second equal look does; with 1500 ms, equal looks must span that
            // long.
            if (now.w == 0 || !Same(now, seen)) {
                seen = now;
                since = at;
                return false;
            }
            return at - since >= rest;
        },
        limit);
    // After a timeout, seen may hold an area that was still changing, so it is not returned.
    return still ? seen : Area{0, 0, 0, 0};
}

}  // namespace harness
