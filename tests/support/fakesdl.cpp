/*
 * Keeps the mouse, grab and hooks in plain variables that a test sets and the replaced SDL
 * functions read. A warp passes through the landing hook into the shared position, which the next
 * mouse read reports. Keys go the other way: they are written into the table that SDL's original
 * function returns. These variables last as long as the process, so one test's settings reach the
 * next unless Reset runs between them; held keys need ReleaseAllKeys as well.
 */
#include "fakesdl.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include "interpose.h"

DECLARE_ORIGINAL(SDL_GetKeyState);

namespace fakesdl {

MouseState mouse;
std::function<void()> onMouseRead;
std::function<MouseState(int, int)> warpLanding;
int warps = 0;
SDL_GrabMode grab = SDL_GRAB_OFF;
bool keyTableMissing = false;

namespace {

// Whether the address lies in SDL's own library: classic SDL reads the mouse itself when it sets
// a cursor, which is no read of the program's.
bool InSdl(const void* address)
{
#if defined(__EMSCRIPTEN__)
    // No address tells the library's code from the program's here: SDL's own reads, where it
    // sets a cursor that it draws itself, count as the program's (fakesdl::SdlReadsToldApart).
    (void)address;
    return false;
#else
    // Found once, through a function that is not replaced here, so the address is that of SDL's
    // library.
    static const void* sdl = [] {
        Dl_info info{};
        dladdr(dlsym(RTLD_NEXT, "SDL_PumpEvents"), &info);
        return info.dli_fbase;
    }();
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fbase == sdl;
#endif
}

Uint8* RealKeyState()
{
    static const auto real = ORIGINAL(SDL_GetKeyState);
    return real(nullptr);
}

}  // namespace

void Reset()
{
    mouse = MouseState();
    onMouseRead = nullptr;
    warpLanding = nullptr;
    warps = 0;
    grab = SDL_GRAB_OFF;
    keyTableMissing = false;
}

bool FollowsRelativeMotion()
{
    return grab == SDL_GRAB_ON && SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE;
}

MouseState Unmoved(int, int)
{
    return mouse;
}

std::function<MouseState(int, int)> ScaledLanding(int width, int height, bool rounded)
{
    // For 2560 x 1440 the scale is 1.875 and the left bar 320 wide, so a warp to (512, 384) is
    // reported at (102, 204), truncated from 102.4 and 204.8.
    const double scale = height / 768.0;
    const double left = (width - 1024 * scale) / 2;
    const auto pixel = [rounded](double screen) {
        return static_cast<int>(rounded ? std::lround(screen) : std::trunc(screen));
    };
    return [=](int x, int y) {
        return MouseState{pixel((x - left) / scale), pixel(y / scale), mouse.buttons};
    };
}

std::vector<Landing> Landings()
{
    return {
        {"warps land", nullptr},
        {"2560 x 1440", ScaledLanding(2560, 1440, false)},
        {"3840 x 2160", ScaledLanding(3840, 2160, true)},
        {"no warp lands", Unmoved},
    };
}

void SetKey(SDLKey key, bool held)
{
    RealKeyState()[key] = held ? SDL_PRESSED : SDL_RELEASED;
}

void ReleaseAllKeys()
{
    std::memset(RealKeyState(), 0, SDLK_LAST);
}

}  // namespace fakesdl

extern "C" Uint8* INTERPOSED(SDL_GetKeyState)(int* numkeys)
{
    if (numkeys != nullptr) *numkeys = SDLK_LAST;
    if (fakesdl::keyTableMissing) return nullptr;
    return fakesdl::RealKeyState();
}

extern "C" Uint8 INTERPOSED(SDL_GetMouseState)(int* x, int* y)
{
    // The hook runs before the position is copied out, so a move it makes shows in this same read.
    if (fakesdl::onMouseRead && !fakesdl::InSdl(__builtin_return_address(0)))
        fakesdl::onMouseRead();
    if (x != nullptr) *x = fakesdl::mouse.x;
    if (y != nullptr) *y = fakesdl::mouse.y;
    return fakesdl::mouse.buttons;
}

extern "C" void INTERPOSED(SDL_WarpMouse)(Uint16 x, Uint16 y)
{
    ++fakesdl::warps;
    // Only the position is taken from the landing: buttons held before a warp stay held.
    const fakesdl::MouseState landed = fakesdl::warpLanding && !fakesdl::FollowsRelativeMotion()
                                           ? fakesdl::warpLanding(x, y)
                                           : fakesdl::MouseState{x, y, 0};
    fakesdl::mouse.x = landed.x;
    fakesdl::mouse.y = landed.y;
}

extern "C" SDL_GrabMode INTERPOSED(SDL_WM_GrabInput)(SDL_GrabMode mode)
{
    if (mode != SDL_GRAB_QUERY) fakesdl::grab = mode;
    return fakesdl::grab;
}
