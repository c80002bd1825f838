#ifndef APP_FIXTURE_H
#define APP_FIXTURE_H

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <vector>

#include "app/drovna.h"
#include "fakesdl.h"

// The program's globals as Main leaves them after its start-up and the step before the loop, on the
// dummy video driver in the program's video mode, run from the source directory so that data/ is
// found. Input comes from the fake mouse and SDL's key table written directly.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the steps, or whole frames as the main loop runs them.
    static void Steps(int count);
    static void Frames(int count);
    // Lets the camera's start-up glide arrive.
    static void Settle();

    static void Press(SDLKey key) { fakesdl::SetKey(key, true); }
    static void Lift(SDLKey key) { fakesdl::SetKey(key, false); }
    static void PressButton(int button) { fakesdl::mouse.buttons |= SDL_BUTTON(button); }
    static void LiftButton(int button) { fakesdl::mouse.buttons &= ~SDL_BUTTON(button); }

public:
    // A copy of the screen's pixels.
    static std::vector<Uint16> Screen();
    // Where two screens differ, as a count of pixels.
    static int Differences(const std::vector<Uint16>& a, const std::vector<Uint16>& b);
};

#endif
