#ifndef SCREEN_H
#define SCREEN_H

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include "fakesdl.h"
#include "media/velkorn.h"

// SDL's video on the dummy driver in the program's video mode, a display context bound to it,
// and the fake mouse and SDL's key table back at rest.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pixel at (x, y) of the screen as red, green and blue.
    void ReadPixel(int x, int y, Uint8& r, Uint8& g, Uint8& b) const;

    SDL_Surface* surface = nullptr;
    Velkorn context;
};

#endif
