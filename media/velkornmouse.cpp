#include "media/velkornmouse.h"

#include <algorithm>
#include <cmath>

namespace {

// A warp as SDL_WarpMouse takes it.
int Clamped(double request)
{
    return static_cast<int>(std::lround(std::clamp(request, 0.0, 65535.0)));
}

// The warp on one axis that lands at `target`, from two warps and where they landed: a warp
// lands farther along the axis the farther it is asked to go.
int Towards(int target, int first, int firstLanded, int second, int secondLanded)
{
    if (secondLanded == firstLanded) return first;
    const double slope = double(second - first) / (secondLanded - firstLanded);
    return Clamped(first + (target - firstLanded) * slope);
}

}  // namespace

VelkornMouse::VelkornMouse() : buttons(0), x(0), y(0), aim{-1, -1}, request{0, 0} {}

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

// A library that scales a small video mode up to a large screen (sdl12-compat does, with bars
// at the sides) may report the pointer in the video mode's pixels but place a warp in those of
// its window, so that a warp lands short of where it was asked to go. The first warp to a point
// finds out: when it lands elsewhere, a second one, corrected by the miss, shows how far a warp
// carries, and the third is asked for where that says it lands on the point. The warps after it
// go there at once.
void VelkornMouse::Warp(const std::string&, const int&, Uint16 toX, Uint16 toY)
{
    const POINT target{toX, toY};
    if (target == aim) {
        Land(request);
        return;
    }
    aim = target;
    request = target;
    const POINT first = Land(request);
    if (first == target) return;
    const POINT probe{Clamped(2 * target.x - first.x), Clamped(2 * target.y - first.y)};
    const POINT second = Land(probe);
    request = {Towards(target.x, target.x, first.x, probe.x, second.x),
               Towards(target.y, target.y, first.y, probe.y, second.y)};
    Land(request);
}
