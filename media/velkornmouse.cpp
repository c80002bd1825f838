#include "media/velkornmouse.h"

#include <algorithm>
#include <cmath>

namespace {

// Enough for the secant on every scaling seen (three or four misses, each warped twice to see it
// repeat), and for a mouse that moves while the pointer is put to cost one or two more.
const int Tries = 12;

// A warp as SDL_WarpMouse takes it.
int Clamped(long request)
{
    return static_cast<int>(std::clamp(request, 0L, 65535L));
}

// The next warp on one axis after the one asked for landed: moved by the miss, in the pixels of a
// warp, and by a pixel at least, so that a warp that lands a pixel short is never asked again.
int Corrected(int asked, int landed, int target, double carry)
{
    if (landed == target) return asked;
    const long step = std::lround((target - landed) * carry);
    return Clamped(asked + (step != 0 ? step : (target > landed ? 1 : -1)));
}

// How many pixels of a warp move the pointer one pixel, from two misses on one axis; the old
// figure where the two tell nothing: the same warp, the same landing, or a landing that went
// backwards.
double Carry(int firstAsked, int firstLanded, int secondAsked, int secondLanded, double old)
{
    if (secondAsked == firstAsked || secondLanded == firstLanded) return old;
    const double carry = double(secondAsked - firstAsked) / (secondLanded - firstLanded);
    return carry > 0 ? std::clamp(carry, 1.0 / 16, 16.0) : old;
}

}  // namespace

VelkornMouse::VelkornMouse()
    : buttons(0), x(0), y(0), aim{-1, -1}, request{0, 0}, carryX(1), carryY(1), placing(true),
      stillWarps(0), relative(false), shownBefore(SDL_ENABLE), grabBefore(SDL_GRAB_OFF)
{
}

void VelkornMouse::Update(const std::string&, const int&)
{
    buttons = SDL_GetMouseState(&x, &y);
}

int VelkornMouse::GetX(const std::string&, const int&) const
{
    return x;
}

int VelkornMouse::GetY(const std::string&, const int&) const
{
    return y;
}

bool VelkornMouse::operator()(const std::string&, const int&, int button) const
{
    if (button < 1 || button > 8) return false;
    return (buttons >> (button - 1)) & 1;
}

VelkornMouse::POINT VelkornMouse::Pointer()
{
    POINT now{0, 0};
    SDL_GetMouseState(&now.x, &now.y);
    return now;
}

VelkornMouse::POINT VelkornMouse::Land(const POINT& request)
{
    SDL_WarpMouse(static_cast<Uint16>(request.x), static_cast<Uint16>(request.y));
    SDL_PumpEvents();
    return Pointer();
}

void VelkornMouse::Forget(const POINT& target)
{
    aim = target;
    request = target;
    last.known = false;
    miss.known = false;
    carryX = carryY = 1;
    placing = true;
    stillWarps = 0;
}

void VelkornMouse::Learn(const POINT& landed)
{
    if (miss.known) {
        carryX = Carry(miss.asked.x, miss.landed.x, request.x, landed.x, carryX);
        carryY = Carry(miss.asked.y, miss.landed.y, request.y, landed.y, carryY);
    }
    miss = {true, request, landed};
    request = {Corrected(request.x, landed.x, aim.x, carryX),
               Corrected(request.y, landed.y, aim.y, carryY)};
}

// A library that scales a small video mode up to a large screen (sdl12-compat does, with bars
// at the sides) may report the pointer in the video mode's pixels but place a warp in those of
// its window, so that a warp lands off where it was asked to go, by the same pixels every time
// while the scaling stays. The mouse's motion while a warp lands takes the pointer elsewhere as
// well, but not by the same pixels again, and not with the pointer lying still: a warp that lands
// where the pointer lay, where the same warp took it the last time, is a miss to correct. Any
// other landing may be motion, which a warp again would undo: a warp that holds the pointer
// leaves it for the next step to read. The warp that landed is kept for the next one.
bool VelkornMouse::LandOn(const POINT& target)
{
    if (!(target == aim)) Forget(target);
    const bool putting = placing;
    placing = false;
    POINT before = Pointer();
    if (before == target) return true;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        const POINT landed = Land(request);
        const bool still = landed == before;
        const bool repeated = last.known && last.asked == request && last.landed == landed;
        last = {true, request, landed};
        if (landed == target) {
            stillWarps = 0;
            return true;
        }
        if (still) ++stillWarps;
        before = landed;
        if (still && repeated)
            Learn(landed);
        else if (!putting)
            return false;
    }
    return false;
}

// Both SDL 1.2s follow the mouse's relative motion while their pointer is hidden and the input
// grabbed, and there a warp sets the position that they report, in the video mode's pixels.
void VelkornMouse::Warp(const std::string&, const int&, Uint16 toX, Uint16 toY)
{
    const POINT target{toX, toY};
    if (LandOn(target) || relative || stillWarps < Tries) return;
    shownBefore = SDL_ShowCursor(SDL_QUERY);
    grabBefore = SDL_WM_GrabInput(SDL_GRAB_QUERY);
    SDL_WM_GrabInput(SDL_GRAB_ON);
    SDL_ShowCursor(SDL_DISABLE);
    relative = true;
    Forget(target);
    LandOn(target);
}

void VelkornMouse::LetGo(const std::string&, const int&)
{
    placing = true;
    if (!relative) return;
    SDL_ShowCursor(shownBefore);
    SDL_WM_GrabInput(grabBefore);
    relative = false;
}
