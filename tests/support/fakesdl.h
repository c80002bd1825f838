#ifndef FAKESDL_H
#define FAKESDL_H

// Stands in for the parts of SDL's input that the dummy video driver cannot be told about: the
// mouse (position and buttons) and a missing key table. Linked into a test program, these
// definitions take the place of SDL's own.

#include <SDL/SDL.h>

#include <functional>

namespace fakesdl {

struct MouseState {
    int x = 0;
    int y = 0;
    Uint8 buttons = 0;
};

// What SDL_GetMouseState reports; SDL_WarpMouse moves it.
extern MouseState mouse;
// Called whenever the program reads the mouse: once at the start of every step, and where it
// warps the pointer. Reads by SDL itself do not count.
extern std::function<void()> onMouseRead;
// Where SDL_WarpMouse puts the pointer for a warp to (x, y): there itself unless set; and how
// many warps there have been.
extern std::function<MouseState(int x, int y)> warpLanding;
extern int warps;
// Makes SDL_GetKeyState answer no table.
extern bool keyTableMissing;

// Back to no button, position (0, 0), no hooks, no warps, and SDL's own key table.
void Reset();

// SDL's key table, written directly.
void SetKey(SDLKey key, bool held);
void ReleaseAllKeys();

}  // namespace fakesdl

#endif
