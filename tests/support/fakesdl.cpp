#include "fakesdl.h"

#include <dlfcn.h>

#include <cstring>

namespace fakesdl {

MouseState mouse;
std::function<void()> onMouseRead;
bool keyTableMissing = false;

namespace {

Uint8* RealKeyState()
{
    using GetKeyState = Uint8* (*)(int*);
    static const auto real = reinterpret_cast<GetKeyState>(dlsym(RTLD_NEXT, "SDL_GetKeyState"));
    return real(nullptr);
}

}  // namespace

void Reset()
{
    mouse = MouseState();
    onMouseRead = nullptr;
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
    if (fakesdl::onMouseRead) fakesdl::onMouseRead();
    if (x != nullptr) *x = fakesdl::mouse.x;
    if (y != nullptr) *y = fakesdl::mouse.y;
    return fakesdl::mouse.buttons;
}

extern "C" void SDL_WarpMouse(Uint16 x, Uint16 y)
{
    fakesdl::mouse.x = x;
    fakesdl::mouse.y = y;
}
