#ifndef SCREEN_H
#define SCREEN_H

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <vector>

#include "fakesdl.h"
#include "media/velkorn.h"

// A copy of a 16-bit surface's pixels, row by row, without the rows' padding.
std::vector<Uint16> Pixels(SDL_Surface* surface);

// SDL's video on the dummy driver in the program's video mode, a display context bound to it,
// and the fake mouse and SDL's key table back at rest.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pixel at (x, y) of the screen as red, green and blue.
    void ReadPixel(int x, int y, Uint8& r, Uint8& g, Uint8& b) const;
    std::vector<Uint16> Screen() const { return Pixels(surface); }

    SDL_Surface* surface = nullptr;
    Velkorn context;
};

#endif
