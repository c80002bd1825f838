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

// The first warp looks where it landed and corrects a miss until it lands on the point itself,
// on every screen that sdl12-compat scales to: a plain warp to (512, 384) lands at (193, 273) on
// 1920 x 1080. The warp that landed is kept: after the mouse has moved, one warp brings it back,
// and with the pointer there already, none is made.
TEST_F(Mouse, WarpLandsOnThePointWhereWarpsLandElsewhere)
{
    const struct {
        int width, height;
        bool rounded;
        // Where the mouse moves while the first warp lands, in the mode's pixels.
        int movedX, movedY;
    } screens[] = {
        {1920, 1080, false, 0, 0},   {1920, 1080, true, 0, 0},  {2560, 1440, false, 0, 0},
        {2560, 1440, true, 0, 0},    {3840, 2160, false, 0, 0}, {3840, 2160, true, 0, 0},
        {800, 600, false, 0, 0},     {800, 600, true, 0, 0},    {2560, 1440, false, 7, -5},
        {3840, 2160, true, -30, 12}, {1024, 768, false, 4, 3},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(::testing::Message()
                     << screen.width << " x " << screen.height
                     << (screen.rounded ? ", rounded" : ", truncated") << ", moved by "
                     << screen.movedX << ", " << screen.movedY);
        fakesdl::Reset();
        const auto scaled = fakesdl::ScaledLanding(screen.width, screen.height, screen.rounded);
        fakesdl::warpLanding = [&](int x, int y) {
            fakesdl::MouseState landed = scaled(x, y);
            if (fakesdl::warps == 1) {
                landed.x += screen.movedX;
                landed.y += screen.movedY;
            }
            return landed;
        };
        fakesdl::mouse = {900, 100, 0};
        VelkornMouse mouse;
        for (int warp = 0; warp < 4; ++warp) {
            const int before = fakesdl::warps;
            mouse.Warp(Site, 1, 512, 384);
            mouse.Update(Site, 2);
            EXPECT_EQ(mouse.GetX(Site, 3), 512) << "warp " << warp;
            EXPECT_EQ(mouse.GetY(Site, 4), 384) << "warp " << warp;
            EXPECT_LE(fakesdl::warps - before, warp == 0 ? 12 : 1) << "warp " << warp;
            fakesdl::mouse.x += 5 * warp;
            fakesdl::mouse.y -= 3;
        }
        const int before = fakesdl::warps;
        mouse.Warp(Site, 5, 512, 384);
        mouse.Warp(Site, 5, 512, 384);
        EXPECT_EQ(fakesdl::warps - before, 1);
        EXPECT_FALSE(fakesdl::FollowsRelativeMotion());
        // Another point is learned afresh.
        mouse.Warp(Site, 6, 101, 700);
        mouse.Update(Site, 7);
        EXPECT_EQ(mouse.GetX(Site, 8), 101);
        EXPECT_EQ(mouse.GetY(Site, 9), 700);
        EXPECT_FALSE(fakesdl::FollowsRelativeMotion());
    }
}

// The kept warp misses once the screen's scaling changes: with the pointer lying still where it
// lands, the next steps' warps find that the miss repeats and land on the point again, at most
// two warps a step, and none once it is there.
TEST_F(Mouse, KeptWarpThatMissesIsLearnedAnew)
{
    VelkornMouse mouse;
    fakesdl::warpLanding = fakesdl::ScaledLanding(1920, 1080, false);
    mouse.Warp(Site, 1, 512, 384);
    for (const auto& change :
         {fakesdl::ScaledLanding(3840, 2160, true), fakesdl::ScaledLanding(2560, 1440, false)}) {
        fakesdl::warpLanding = change;
        fakesdl::mouse.x += 3;
        int steps = 0;
        for (; steps < 8; ++steps) {
            mouse.Update(Site, 2);
            if (mouse.GetX(Site, 3) == 512 && mouse.GetY(Site, 4) == 384) break;
            const int before = fakesdl::warps;
            mouse.Warp(Site, 5, 512, 384);
            EXPECT_LE(fakesdl::warps - before, 2) << "step " << steps;
        }
        EXPECT_LT(steps, 8) << "the warps never landed on the point again";
        const int before = fakesdl::warps;
        mouse.Warp(Site, 6, 512, 384);
        EXPECT_EQ(fakesdl::warps, before);
    }
    EXPECT_FALSE(fakesdl::FollowsRelativeMotion());
}

// The mouse that moves while a warp lands moves the pointer away from where the warp put it: the
// warp leaves it there, and the next step reads it, as it reads the motion between two steps.
// Every pixel of motion reaches a reading, whether warps land where asked, where sdl12-compat
// places them on a large screen, or nowhere (where SDL follows relative motion instead).
TEST_F(Mouse, MotionWhileAWarpLandsIsKeptForTheNextReading)
{
    for (const auto& model : fakesdl::Landings()) {
        SCOPED_TRACE(model.name);
        fakesdl::Reset();
        SDL_ShowCursor(SDL_ENABLE);
        fakesdl::warpLanding = model.landing;
        fakesdl::mouse = {700, 200, 0};
        VelkornMouse mouse;
        mouse.Warp(Site, 1, 512, 384);
        // The motion that comes while the step's warp lands, before the look at where it landed.
        fakesdl::MouseState during;
        int warpsBefore = 0;
        fakesdl::onMouseRead = [&] {
            if (fakesdl::warps == warpsBefore) return;
            fakesdl::mouse.x += during.x;
            fakesdl::mouse.y += during.y;
            during = {};
        };
        int movedX = 0, movedY = 0, readX = 0, readY = 0;
        for (int step = 0; step < 60; ++step) {
            if (step < 40) {
                fakesdl::mouse.x += 4;
                fakesdl::mouse.y += step % 3 - 1;
                movedX += 4;
                movedY += step % 3 - 1;
                if (step % 2 == 0) during = {3, step % 4 - 2};
                movedX += during.x;
                movedY += during.y;
            }
            warpsBefore = fakesdl::warps;
            mouse.Update(Site, 2);
            readX += mouse.GetX(Site, 3) - 512;
            readY += mouse.GetY(Site, 4) - 384;
            mouse.Warp(Site, 5, 512, 384);
            EXPECT_LE(fakesdl::warps - warpsBefore, 1) << "step " << step;
        }
        EXPECT_EQ(readX, movedX);
        EXPECT_EQ(readY, movedY);
        fakesdl::onMouseRead = nullptr;
        mouse.LetGo(Site, 6);
    }
    SDL_ShowCursor(SDL_ENABLE);
}

// Where no warp moves the pointer, as on Wayland, a warp tries a few times and then hides the
// pointer with the input grabbed, in which SDL follows the mouse's relative motion from the
// point of the warp; LetGo gives back the pointer and the grab as they were.
TEST_F(Mouse, WhereNoWarpLandsTheMouseFollowsRelativeMotionUntilLetGo)
{
    for (const SDL_GrabMode grabbed : {SDL_GRAB_OFF, SDL_GRAB_ON}) {
        SCOPED_TRACE(grabbed == SDL_GRAB_ON ? "grabbed before" : "not grabbed before");
        fakesdl::Reset();
        fakesdl::grab = grabbed;
        // Shown, as the display context's pointer without pixels is.
        SDL_ShowCursor(SDL_ENABLE);
        fakesdl::warpLanding = fakesdl::Unmoved;
        fakesdl::mouse = {800, 600, 0};
        VelkornMouse mouse;
        for (int hold = 0; hold < 2; ++hold) {
            const int before = fakesdl::warps;
            mouse.Warp(Site, 1, 512, 384);
            EXPECT_LE(fakesdl::warps - before, 13) << "the tries are bounded";
            EXPECT_TRUE(fakesdl::FollowsRelativeMotion());
            mouse.Update(Site, 2);
            EXPECT_EQ(mouse.GetX(Site, 3), 512);
            EXPECT_EQ(mouse.GetY(Site, 4), 384);
            // The mouse's motion, on from there.
            fakesdl::mouse.x += 30;
            fakesdl::mouse.y -= 4;
            mouse.Update(Site, 5);
            EXPECT_EQ(mouse.GetX(Site, 6), 542);
            EXPECT_EQ(mouse.GetY(Site, 7), 380);
            const int warpsBefore = fakesdl::warps;
            mouse.Warp(Site, 8, 512, 384);
            EXPECT_EQ(fakesdl::warps - warpsBefore, 1);
            mouse.Update(Site, 9);
            EXPECT_EQ(mouse.GetX(Site, 10), 512);
            EXPECT_EQ(mouse.GetY(Site, 11), 384);

            mouse.LetGo(Site, 12);
            EXPECT_FALSE(fakesdl::FollowsRelativeMotion());
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
            EXPECT_EQ(fakesdl::grab, grabbed);
            mouse.LetGo(Site, 13);
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
            EXPECT_EQ(fakesdl::grab, grabbed);
            // Where the system's pointer was before.
            fakesdl::mouse = {800, 600, 0};
        }
    }
}

// Warps that land leave the pointer and the grab alone, and so does LetGo after them; a pointer
// that was hidden before stays hidden.
TEST_F(Mouse, LetGoAfterWarpsThatLandChangesNothing)
{
    VelkornMouse mouse;
    for (const int shown : {SDL_ENABLE, SDL_DISABLE}) {
        SDL_ShowCursor(shown);
        mouse.Warp(Site, 1, 512, 384);
        mouse.LetGo(Site, 2);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), shown);
        EXPECT_EQ(fakesdl::grab, SDL_GRAB_OFF);
    }
    SDL_ShowCursor(SDL_ENABLE);
}
