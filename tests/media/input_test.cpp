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
