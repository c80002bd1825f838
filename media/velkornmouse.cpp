#include "media/velkornmouse.h"

#include <algorithm>
#include <cmath>

namespace {

// Enough for the secant on every scaling seen (three or four warps), and for a mouse that moves
// during a warp to cost one or two more.
const int Tries = 8;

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

// How many pixels of a warp move the pointer one pixel, from two warps on one axis and where
// they landed; the old figure where the two tell nothing: the same warp, the same landing, or a
// landing that went backwards (the mouse moved between them).
double Carry(int firstAsked, int firstLanded, int secondAsked, int secondLanded, double old)
{
    if (secondAsked == firstAsked || secondLanded == firstLanded) return old;
    const double carry = double(secondAsked - firstAsked) / (secondLanded - firstLanded);
    return carry > 0 ? std::clamp(carry, 1.0 / 16, 16.0) : old;
}

}  // namespace

VelkornMouse::VelkornMouse()
    : buttons(0), x(0), y(0), aim{-1, -1}, request{0, 0}, carryX(1), carryY(1), relative(false),
      shownBefore(SDL_ENABLE), grabBefore(SDL_GRAB_OFF)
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

VelkornMouse::POINT VelkornMouse::Land(const POINT& request)
{
    SDL_WarpMouse(static_cast<Uint16>(request.x), static_cast<Uint16>(request.y));
    SDL_PumpEvents();
    POINT landed{0, 0};
    SDL_GetMouseState(&landed.x, &landed.y);
    return landed;
}

void VelkornMouse::Forget(const POINT& target)
{
    aim = target;
    request = target;
    carryX = carryY = 1;
}

// A library that scales a small video mode up to a large screen (sdl12-compat does, with bars
// at the sides) may report the pointer in the video mode's pixels but place a warp in those of
// its window, so that a warp lands short of where it was asked to go; and a mouse that moves
// while a warp lands takes the pointer elsewhere. So every warp looks where it landed, and a
// miss corrects the warp by as much as the last two show a warp to carry. The warp that landed
// is kept for the next one, which then lands at once while nothing changes.
bool VelkornMouse::LandOn(const POINT& target)
{
    if (!(target == aim)) Forget(target);
    POINT asked{0, 0};
    POINT landedBefore{0, 0};
    for (int attempt = 0; attempt < Tries; ++attempt) {
        const POINT landed = Land(request);
        if (landed == target) return true;
        if (attempt > 0) {
            carryX = Carry(asked.x, landedBefore.x, request.x, landed.x, carryX);
            carryY = Carry(asked.y, landedBefore.y, request.y, landed.y, carryY);
        }
        asked = request;
        landedBefore = landed;
        request = {Corrected(request.x, landed.x, target.x, carryX),
                   Corrected(request.y, landed.y, target.y, carryY)};
    }
    return false;
}

// Both SDL 1.2s follow the mouse's relative motion while their pointer is hidden and the input
// grabbed, and there a warp sets the position that they report, in the video mode's pixels.
void VelkornMouse::Warp(const std::string&, const int&, Uint16 toX, Uint16 toY)
{
    const POINT target{toX, toY};
    if (LandOn(target) || relative) return;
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
    if (!relative) return;
    SDL_ShowCursor(shownBefore);
    SDL_WM_GrabInput(grabBefore);
    relative = false;
}
