#include <gtest/gtest.h>

#include "callsite.h"
#include "expect_error.h"
#include "fakesdl.h"
#include "media/velkornkeyboard.h"
#include "media/velkornmouse.h"
#include "screen.h"

using Keyboard = ScreenTest;

TEST_F(Keyboard, QueryBeforeUpdateFails)
{
    const VelkornKeyboard keyboard;
    ExpectError([&] { keyboard(Site, 12, SDLK_a); }, "Couldn't read keyboard's status", Site, 12);
}

TEST_F(Keyboard, SeesSdlsLiveTableWithoutAnotherUpdate)
{
    VelkornKeyboard keyboard;
    keyboard.Update(Site, 1);
    EXPECT_FALSE(keyboard(Site, 2, SDLK_s));
    fakesdl::SetKey(SDLK_s, true);
    EXPECT_TRUE(keyboard(Site, 3, SDLK_s));
    EXPECT_FALSE(keyboard(Site, 4, SDLK_x));
    fakesdl::SetKey(SDLK_s, false);
    EXPECT_FALSE(keyboard(Site, 5, SDLK_s));
}

TEST_F(Keyboard, KeysOutsideTheTableAreNeverHeld)
{
    VelkornKeyboard keyboard;
    keyboard.Update(Site, 1);
    EXPECT_FALSE(keyboard(Site, 2, SDLK_LAST));
    EXPECT_FALSE(keyboard(Site, 3, static_cast<SDLKey>(511)));
}

TEST_F(Keyboard, UpdateWithoutTableFailsAndDropsTheOldOne)
{
    VelkornKeyboard keyboard;
    keyboard.Update(Site, 1);
    fakesdl::keyTableMissing = true;
    ExpectError([&] { keyboard.Update(Site, 20); }, "Couldn't update keyboard's status", Site, 20);
    fakesdl::keyTableMissing = false;
    ExpectError([&] { keyboard(Site, 21, SDLK_a); }, "Couldn't read keyboard's status", Site, 21);
}

using Mouse = ScreenTest;

TEST_F(Mouse, NewMouseIsAtRestAtTheOrigin)
{
    fakesdl::mouse = {300, 200, SDL_BUTTON(1)};
    const VelkornMouse mouse;
    EXPECT_EQ(mouse.GetX(Site, 1), 0);
    EXPECT_EQ(mouse.GetY(Site, 2), 0);
    for (int button = 1; button <= 8; ++button) EXPECT_FALSE(mouse(Site, 3, button));
}

TEST_F(Mouse, AnswersTheLastUpdateOnly)
{
    VelkornMouse mouse;
    fakesdl::mouse = {300, 200, SDL_BUTTON(1) | SDL_BUTTON(3)};
    mouse.Update(Site, 1);
    fakesdl::mouse = {5, 6, 0};
    EXPECT_EQ(mouse.GetX(Site, 2), 300);
    EXPECT_EQ(mouse.GetY(Site, 3), 200);
    EXPECT_TRUE(mouse(Site, 4, 1));
    EXPECT_FALSE(mouse(Site, 5, 2));
    EXPECT_TRUE(mouse(Site, 6, 3));
    mouse.Update(Site, 7);
    EXPECT_EQ(mouse.GetX(Site, 8), 5);
    EXPECT_FALSE(mouse(Site, 9, 1));
}

TEST_F(Mouse, ButtonsOutsideOneToEightAreNeverHeld)
{
    VelkornMouse mouse;
    fakesdl::mouse.buttons = 0xFF;
    mouse.Update(Site, 1);
    EXPECT_TRUE(mouse(Site, 2, 8));
    for (int button : {0, 9, -1, 1000}) EXPECT_FALSE(mouse(Site, 3, button)) << button;
}

// A warp lands where it is asked to, and the next Update reads it there.
TEST_F(Mouse, WarpPutsThePointerWhereTheNextUpdateReadsIt)
{
    VelkornMouse mouse;
    fakesdl::mouse = {100, 200, SDL_BUTTON(1)};
    mouse.Update(Site, 1);
    mouse.Warp(Site, 2, 512, 384);
    EXPECT_EQ(fakesdl::warps, 1);
    EXPECT_EQ(mouse.GetX(Site, 3), 100);
    mouse.Update(Site, 4);
    EXPECT_EQ(mouse.GetX(Site, 5), 512);
    EXPECT_EQ(mouse.GetY(Site, 6), 384);
    EXPECT_TRUE(mouse(Site, 7, 1));
}

// As sdl12-compat does on a 1920 x 1080 screen, which shows the 1024 x 768 mode scaled by 1.40625
// between bars of 240 pixels: it reports the pointer in the mode's pixels but places a warp in
// the screen's, so that a plain warp to (512, 384) lands at (193, 273). The mouse learns which
// warp lands on the point, and the warps after it go there at once.
TEST_F(Mouse, WarpLandsOnThePointWhereWarpsLandElsewhere)
{
    const struct {
        const char* name;
        double scale, left;
    } screens[] = {
        {"1920 x 1080", 1.40625, 240}, {"2560 x 1440", 1.875, 320}, {"800 x 600", 0.78125, 0}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        fakesdl::Reset();
        fakesdl::warpLanding = [&screen](int x, int y) {
            return fakesdl::MouseState{static_cast<int>((x - screen.left) / screen.scale),
                                       static_cast<int>(y / screen.scale), 0};
        };
        VelkornMouse mouse;
        for (int warp = 0; warp < 3; ++warp) {
            mouse.Warp(Site, 1, 512, 384);
            mouse.Update(Site, 2);
            EXPECT_NEAR(mouse.GetX(Site, 3), 512, 1) << "warp " << warp;
            EXPECT_NEAR(mouse.GetY(Site, 4), 384, 1) << "warp " << warp;
        }
        EXPECT_EQ(fakesdl::warps, 5);
        // Another point is learned afresh.
        mouse.Warp(Site, 5, 100, 700);
        mouse.Update(Site, 6);
        EXPECT_NEAR(mouse.GetX(Site, 7), 100, 1);
        EXPECT_NEAR(mouse.GetY(Site, 8), 700, 1);
    }
}
