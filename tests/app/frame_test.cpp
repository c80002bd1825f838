// The bits of whole frames, on every SDL 1.2, against committed screens: stars of three sizes,
// their tracks, the overlay and the pointer image (tests/app/golden/frame.png); and the screen
// once the view has come to rest after the start (start.png), which the browser's page shows
// too (tests/web/page_test.js).

#include <gtest/gtest.h>
#include <SDL/SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "overlaytext.h"
#include "repository.h"
#include "sdlkind.h"

namespace {

const char* const GoldenFrame = "tests/app/golden/frame.png";
const char* const GoldenStart = "tests/app/golden/start.png";

// A 16-bit screen value of the program's mode (5 bits of red, 6 of green, 5 of blue) and its
// channels with their bits repeated to fill 8, which gives the value back exactly.
struct Channels {
    int r, g, b;
};

Channels Split(Uint16 value)
{
    return {value >> 11, (value >> 5) & 0x3f, value & 0x1f};
}

std::vector<Uint8> ToRgb(const std::vector<Uint16>& screen)
{
    std::vector<Uint8> rgb;
    rgb.reserve(screen.size() * 3);
    for (const Uint16 value : screen) {
        const Channels c = Split(value);
        rgb.insert(rgb.end(), {Uint8(c.r << 3 | c.r >> 2), Uint8(c.g << 2 | c.g >> 4),
                               Uint8(c.b << 3 | c.b >> 2)});
    }
    return rgb;
}

std::vector<Uint16> ReadGolden(const std::string& path)
{
    SDL_Surface* image = IMG_Load(path.c_str());
    if (image == nullptr) return {};
    SDL_LockSurface(image);
    std::vector<Uint16> screen;
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch +
                             x * image->format->BytesPerPixel;
            Uint32 pixel = 0;
            for (int byte = 0; byte < image->format->BytesPerPixel; ++byte)
                pixel |= Uint32(p[byte]) << (8 * byte);
            Uint8 r, g, b;
            SDL_GetRGB(pixel, image->format, &r, &g, &b);
            screen.push_back(Uint16((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)));
        }
    SDL_UnlockSurface(image);
    SDL_FreeSurface(image);
    return screen;
}

void WriteGolden(const std::vector<Uint16>& screen, const std::string& path)
{
    const std::string command =
        "convert -size 1024x768 -depth 8 rgb:- -define png:exclude-chunks=date,time png:" + path;
    FILE* pipe = popen(command.c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    const std::vector<Uint8> rgb = ToRgb(screen);
    std::fwrite(rgb.data(), 1, rgb.size(), pipe);
    ASSERT_EQ(pclose(pipe), 0) << command;
}

// The pixels that the overlay's glyphs cover: the SDL implementation decides how the glyphs'
// levels of grey and of alpha (8 bits each) come down to the 16-bit screen. Classic SDL blends
// its run-length encoded glyphs through a path of its own; sdl12-compat, which encodes nothing,
// through the plain blit, and it rounds where classic SDL truncates. The two differ there by a
// step or two of a channel. Found as the pixels where the text printed on black or on white, on
// a screen of 8 bits a channel, shows anything but the background.
std::vector<bool> CoveredByTheFont(const std::string& text)
{
    SDL_Surface* canvas = SDL_CreateRGBSurface(0, 1024, 768, 32, 0xff0000, 0xff00, 0xff, 0);
    Velkorn context;
    context.Initialize(VK_HERE, canvas);
    std::vector<std::vector<Uint32>> printed;
    {
        VelkornFont font(VK_HERE, &context);
        font.Load(VK_HERE, "data/font.png");
        for (const Uint8 background : {0, 255}) {
            context.Clear(VK_HERE, background, background, background);
            font(VK_HERE) << text;
            font.SetPosition(VK_HERE, 5, 5);
            font.Print(VK_HERE);
            const auto* pixels = static_cast<const Uint32*>(canvas->pixels);
            printed.emplace_back(pixels, pixels + 1024 * 768);
        }
    }
    context.Quit(VK_HERE);
    SDL_FreeSurface(canvas);
    std::vector<bool> covered(printed[0].size());
    for (std::size_t i = 0; i < covered.size(); ++i)
        covered[i] = printed[0][i] != 0 || printed[1][i] != 0xffffff;
    return covered;
}

const int GlyphEdgeSteps = 2;

// The screen, with the overlay's text on it, against the committed one: every pixel the same but
// the glyphs' edges, which may come out a step or two otherwise (CoveredByTheFont). With
// DROVNA_WRITE_GOLDEN set, writes the committed one instead.
void ExpectGolden(const std::vector<Uint16>& frame, const char* path, const std::string& text)
{
    if (std::getenv("DROVNA_WRITE_GOLDEN") != nullptr) {
        WriteGolden(frame, RepositoryFile(path));
        GTEST_SKIP() << "wrote " << path;
    }
    const std::vector<Uint16> golden = ReadGolden(RepositoryFile(path));
    ASSERT_EQ(golden.size(), frame.size()) << path;
    const std::vector<bool> covered = CoveredByTheFont(std::string(OverlayControls) + text);
    int exact = 0, blends = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] == golden[i]) continue;
        const Channels a = Split(frame[i]), b = Split(golden[i]);
        const int steps = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        if (covered[i] && steps <= GlyphEdgeSteps) {
            ++blends;
            continue;
        }
        if (++exact <= 10)
            ADD_FAILURE() << "(" << i % 1024 << ", " << i / 1024 << ") holds " << std::hex
                          << frame[i] << " for " << golden[i];
    }
    EXPECT_EQ(exact, 0) << "pixels that differ, of which only the first are named";
    std::printf("%d pixels of the glyphs come out otherwise (%s)\n", blends,
                SdlCompat() ? "sdl12-compat" : "classic SDL");
}

}  // namespace

using FramePixels = AppTest;

TEST_F(FramePixels, AreTheCommittedOnes)
{
    Settle();
    // World points at the screen points, with velocities that leave tracks.
    const struct {
        float x, y, vx, vy, mass;
    } stars[] = {{700, 300, 3, 1, 1}, {820, 450, -2, 2.5f, 16}, {600, 560, 1.5f, -3, 512}};
    for (const auto& star : stars) ObjectSystem.Add(star.x, star.y, star.vx, star.vy, star.mass);
    fakesdl::mouse = {900, 650, 0};
    mouse_x = 900.3f;
    mouse_y = 650.8f;
    Steps(1);
    Draw();
    Press(SDLK_c);
    Steps(6);
    Draw();
    Lift(SDLK_c);
    ExpectGolden(Screen(), GoldenFrame,
                 "Camera: -512, -384, 1\nObject usage: 3\nCalculations per frame: 5\n");
}

// The pointer never moved from the origin: the pointer image at the top-left corner, over the
// overlay, over an empty sky.
TEST_F(FramePixels, AtRestAfterTheStartAreTheCommittedOnes)
{
    Settle();
    Draw();
    ExpectGolden(Screen(), GoldenStart,
                 "Camera: -512, -384, 1\nObject usage: 0\nCalculations per frame: 5\n");
}
