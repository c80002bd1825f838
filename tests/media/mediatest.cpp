/*
 * Lets a test compare screen pixels as colours: it clears the screen, reads a pixel back, and puts
 * the expected colour through the screen's own pixel format, so that both sides carry the same
 * rounding.
 */
#include "mediatest.h"

#include <fstream>

#include "sdlkind.h"
#include "sdlspy.h"

std::ostream& operator<<(std::ostream& out, const Rgb& colour)
{
    // A Uint8 would stream as a character; widened to int, the channels print as numbers.
    return out << "(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}

std::string NoRunLengthEncoding()
{
    return SdlName() + " drops SDL_RLEACCEL: it run-length encodes no image";
}

void MediaTest::SetUp()
{
    ScreenTest::SetUp();
    sdlspy::Reset();
}

void MediaTest::ClearScreen(Rgba colour)
{
    context.Clear(VK_HERE, colour.r, colour.g, colour.b);
}

Rgb MediaTest::At(int x, int y) const
{
    Rgb colour = {0, 0, 0};
    ReadPixel(x, y, colour.r, colour.g, colour.b);
    return colour;
}

Rgb MediaTest::Shown(Rgba colour) const
{
    Rgb shown = {0, 0, 0};
    SDL_GetRGB(SDL_MapRGB(surface->format, colour.r, colour.g, colour.b), surface->format, &shown.r,
               &shown.g, &shown.b);
    return shown;
}
