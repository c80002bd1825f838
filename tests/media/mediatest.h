#ifndef MEDIATEST_H
#define MEDIATEST_H

#include <SDL/SDL.h>

#include <ostream>
#include <string>

#include "callsite.h"
#include "picture.h"
#include "screen.h"
#include "repository.h"

struct Rgb {
    Uint8 r;
    Uint8 g;
    Uint8 b;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// Why a case of a run-length encoded image is skipped on sdl12-compat.
std::string NoRunLengthEncoding();

// The dummy screen with the spy on blits and transforms emptied.
class MediaTest : public ScreenTest {
protected:
    void SetUp() override;

    void ClearScreen(Rgba colour);
    Rgb At(int x, int y) const;
    // An opaque colour as this screen's pixel format shows it.
    Rgb Shown(Rgba colour) const;
};

#endif
