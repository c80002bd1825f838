#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "callsite.h"
#include "expect_error.h"
#include "media/velkorn.h"
#include "screen.h"
#include "sdlspy.h"

namespace {

// Every operation that needs a running context, called with a call site of its own.
std::vector<std::pair<const char*, std::function<void(Velkorn&, int)>>> RunningOnly()
{
    return {
        {"Clear", [](Velkorn& v, int line) { v.Clear(Site, line, 0, 0, 0); }},
        {"ClearEvents", [](Velkorn& v, int line) { v.ClearEvents(Site, line); }},
        {"Flip", [](Velkorn& v, int line) { v.Flip(Site, line); }},
        {"GetWidth", [](Velkorn& v, int line) { v.GetWidth(Site, line); }},
        {"GetHeight", [](Velkorn& v, int line) { v.GetHeight(Site, line); }},
        {"GetSurface", [](Velkorn& v, int line) { v.GetSurface(Site, line); }},
    };
}

void ExpectNotInitialized(Velkorn& context)
{
    int line = 100;
    for (auto& [name, operation] : RunningOnly()) {
        SCOPED_TRACE(name);
        ++line;
        ExpectError([&, &operation = operation] { operation(context, line); },
                    "Velkorn not initialized", Site, line);
    }
}

}  // namespace

TEST(Velkorn, BeforeInitializeOnlyRunningAndQuitWork)
{
    Velkorn context;
    EXPECT_FALSE(context.Running(Site, 1));
    context.Quit(Site, 2);
    ExpectNotInitialized(context);
}

TEST(Velkorn, InitializeWithoutSurfaceFailsAndChangesNothing)
{
    Velkorn context;
    ExpectError([&] { context.Initialize(Site, 5, nullptr); }, "Target surface not defined", Site,
                5);
    EXPECT_FALSE(context.Running(Site, 6));
}

using VelkornScreen = ScreenTest;

TEST_F(VelkornScreen, AfterQuitOperationsFailAgain)
{
    Velkorn other;
    other.Initialize(Site, 1, surface);
    EXPECT_TRUE(other.Running(Site, 2));
    EXPECT_EQ(other.GetSurface(Site, 3), surface);
    other.Quit(Site, 4);
    EXPECT_FALSE(other.Running(Site, 5));
    ExpectNotInitialized(other);
}

// Whether the system pointer shows any pixel: in SDL's cursor, a pixel with neither its colour
// nor its mask bit set is transparent. Without a cursor of its own (sdl12-compat has none until
// one is set) SDL shows the system's.
bool PointerShows()
{
    const SDL_Cursor* cursor = SDL_GetCursor();
    if (SDL_ShowCursor(SDL_QUERY) == 0) return false;
    if (cursor == nullptr) return true;
    const int bytes = cursor->area.w / 8 * cursor->area.h;
    for (int i = 0; i < bytes; ++i)
        if (cursor->data[i] != 0 || cursor->mask[i] != 0) return true;
    return false;
}

// Hidden from Initialize on, and still after Quit, but not by SDL_ShowCursor where SDL can make a
// cursor: a cursor without pixels, which keeps sdl12-compat's full-screen mode out of SDL 2's
// relative mouse mode. A failed Initialize leaves the pointer as it was.
TEST_F(VelkornScreen, InitializeHidesThePointer)
{
    context.Quit(Site, 1);
    SDL_ShowCursor(1);
    ASSERT_TRUE(PointerShows());
    Velkorn other;
    EXPECT_THROW(other.Initialize(Site, 2, nullptr), VelkornError);
    EXPECT_TRUE(PointerShows());
    for (int line : {3, 4}) {
        other.Initialize(Site, line, surface);
        EXPECT_FALSE(PointerShows());
        if (SDL_GetCursor() != nullptr) {
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 1);
        }
    }
    other.Quit(Site, 5);
    EXPECT_FALSE(PointerShows());
}

TEST_F(VelkornScreen, SecondInitializeReplacesTheScreenAndKeepsRunning)
{
    SDL_Surface* second = SDL_CreateRGBSurface(0, 320, 200, 16, 0, 0, 0, 0);
    context.Initialize(Site, 1, second);
    EXPECT_TRUE(context.Running(Site, 2));
    EXPECT_EQ(context.GetWidth(Site, 3), 320);
    EXPECT_EQ(context.GetHeight(Site, 4), 200);
    context.Initialize(Site, 5, surface);
    SDL_FreeSurface(second);
}

TEST_F(VelkornScreen, SizeOfTheProgramsMode)
{
    EXPECT_EQ(context.GetWidth(Site, 1), 1024);
    EXPECT_EQ(context.GetHeight(Site, 2), 768);
    EXPECT_EQ(context.GetSurface(Site, 3), surface);
}

TEST_F(VelkornScreen, ClearFillsEveryPixel)
{
    struct Case {
        Uint8 r, g, b;
    };
    for (const Case& colour : {Case{255, 0, 255}, Case{0, 0, 0}}) {
        context.Clear(Site, 1, colour.r, colour.g, colour.b);
        Uint8 r, g, b;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                ReadPixel(x, y, r, g, b);
                if (r != colour.r || g != colour.g || b != colour.b) {
                    FAIL() << "pixel (" << x << ", " << y << ") is " << int(r) << "," << int(g)
                           << "," << int(b);
                }
            }
    }
}

TEST_F(VelkornScreen, ClearEventsDropsEverythingIncludingQuit)
{
    context.ClearEvents(Site, 1);  // an empty queue returns at once
    SDL_Event quit;
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    SDL_Event key;
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&key), 0);

    context.ClearEvents(Site, 2);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0);
    EXPECT_TRUE(context.Running(Site, 3));
}

TEST_F(VelkornScreen, FlipPresents)
{
    sdlspy::Reset();
    context.Flip(Site, 1);
    EXPECT_EQ(sdlspy::flips, std::vector<SDL_Surface*>{surface});
}
