/*
 * Brings SDL's video up and down around each test and reads back what was drawn. SetUp opens the
 * screen surface before binding the context to it, and both pixel readers lock a surface while
 * they touch its memory and step between rows by its pitch.
 */
#include "screen.h"

#include <cstdlib>
#include <cstring>

std::vector<Uint16> Pixels(SDL_Surface* surface)
{
    EXPECT_EQ(surface->format->BytesPerPixel, 2) << "not a 16-bit surface";
    const std::size_t width = surface->w;
    std::vector<Uint16> pixels(width * surface->h);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(&pixels[y * width],
                    static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                    width * sizeof(Uint16));
    SDL_UnlockSurface(surface);
    return pixels;
}

void ScreenTest::SetUp()
{
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    surface = SDL_SetVideoMode(1024, 768, 16, SDL_FULLSCREEN | SDL_HWACCEL | SDL_NOFRAME);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    context.Initialize(VK_HERE, surface);
    fakesdl::Reset();
    fakesdl::ReleaseAllKeys();
}

// GoogleTest calls this even when an assertion ended SetUp early, so the context may not have been
// initialized.
void ScreenTest::TearDown()
{
    context.Quit(VK_HERE);
    SDL_Quit();
}

void ScreenTest::ReadPixel(int x, int y, Uint8& r, Uint8& g, Uint8& b) const
{
    SDL_LockSurface(surface);
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 pixel = 0;
    switch (surface->format->BytesPerPixel) {
        case 2:
            pixel = reinterpret_cast<const Uint16*>(row)[x];
            break;
        case 4:
            pixel = reinterpret_cast<const Uint32*>(row)[x];
            break;
        // The failure does not return: pixel stays 0 and is still converted after the unlock.
        default:
            ADD_FAILURE() << "unexpected screen depth";
    }
    SDL_UnlockSurface(surface);
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
}
