/*
 * Defines SDL's key table and mouse calls under their own names, so the program's calls land here,
 * and answers them from variables that tests set. The key table is still SDL's own, fetched
 * through the dynamic linker and written in place, while the mouse is wholly made up.
 */
#include "fakesdl.h"

#include <dlfcn.h>

#include <cstring>

namespace fakesdl {

MouseState mouse;
std::function<void()> onMouseRead;
std::function<MouseState(int, int)> warpLanding;
int warps = 0;
bool keyTableMissing = false;

namespace {

// Whether the address lies in SDL's own library: classic SDL reads the mouse itself when it sets
// a cursor, which is no read of the program's.
bool InSdl(const void* address)
{
    // Worked out once: the load address of the library that defines SDL_PumpEvents.
    static const void* sdl = [] {
        Dl_info info{};
        dladdr(dlsym(RTLD_NEXT, "SDL_PumpEvents"), &info);
        return info.dli_fbase;
    }();
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fbase == sdl;
}

Uint8* RealKeyState()
{
    using GetKeyState = Uint8* (*)(int*);
    // RTLD_NEXT looks past the SDL_GetKeyState defined below, which would otherwise end up calling
    // itself.
    static const auto real = reinterpret_cast<GetKeyState>(dlsym(RTLD_NEXT, "SDL_GetKeyState"));
    return real(nullptr);
}

}  // namespace

void Reset()
{
    mouse = MouseState();
    onMouseRead = nullptr;
    warpLanding = nullptr;
    warps = 0;
    keyTableMissing = false;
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

extern "C" Uint8* SDL_GetKeyState(int* numkeys)
{
    if (numkeys != nullptr) *numkeys = SDLK_LAST;
    if (fakesdl::keyTableMissing) return nullptr;
    return fakesdl::RealKeyState();
}

extern "C" Uint8 SDL_GetMouseState(int* x, int* y)
{
    // The hook runs before the values are copied out, so it can change what this very read
    // reports.
    if (fakesdl::onMouseRead && !fakesdl::InSdl(__builtin_return_address(0)))
        fakesdl::onMouseRead();
    if (x != nullptr) *x = fakesdl::mouse.x;
    if (y != nullptr) *y = fakesdl::mouse.y;
    return fakesdl::mouse.buttons;
}

extern "C" void SDL_WarpMouse(Uint16 x, Uint16 y)
{
    ++fakesdl::warps;
    const fakesdl::MouseState landed =
        fakesdl::warpLanding ? fakesdl::warpLanding(x, y) : fakesdl::MouseState{x, y, 0};
    // Only the position is taken, so a button held before the warp stays held.
    fakesdl::mouse.x = landed.x;
    fakesdl::mouse.y = landed.y;
}
