#ifndef FAKESDL_H
#define FAKESDL_H

// Stands in for the parts of SDL's input that the dummy video driver cannot be told about: the
// mouse (position and buttons), where warps land, the input grab and a missing key table. Linked
// into a test program, these definitions take the place of SDL's own.

#include <SDL/SDL.h>

#include <functional>
#include <vector>

namespace fakesdl {

struct MouseState {
    int x = 0;
    int y = 0;
    Uint8 buttons = 0;
};

// What SDL_GetMouseState reports; SDL_WarpMouse moves it.
extern MouseState mouse;
// Called whenever the program reads the mouse: once at the start of every step, and where it
// warps the pointer. Reads by SDL itself do not count where they are told apart.
extern std::function<void()> onMouseRead;
// Whether SDL's own reads of the mouse, where it sets a cursor that it draws itself (at start-up
// among others), are told from the program's: not where SDL is linked in whole (WebAssembly),
// where no address tells SDL's code from the program's.
#if defined(__EMSCRIPTEN__)
constexpr bool SdlReadsToldApart = false;
#else
constexpr bool SdlReadsToldApart = true;
#endif
// Where SDL_WarpMouse puts the pointer for a warp to (x, y): there itself unless set, and always
// while SDL follows relative motion; and how many warps there have been.
extern std::function<MouseState(int x, int y)> warpLanding;
extern int warps;
// What SDL_WM_GrabInput keeps: the dummy driver grabs nothing itself.
extern SDL_GrabMode grab;
// Whether SDL follows the mouse's relative motion, as both SDL 1.2s do while their pointer is
// hidden (SDL_ShowCursor) and the input grabbed: a warp then sets the position that SDL reports,
// and the mouse's motion moves it on.
bool FollowsRelativeMotion();

// Landings for warpLanding. Where the pointer already is: no warp lands, as on Wayland.
MouseState Unmoved(int x, int y);
// As sdl12-compat on a screen of this size, which shows the 1024 x 768 mode scaled up to its
// height between bars at the sides: it reports the pointer in the mode's pixels but places a warp
// in the screen's, the reported pixel truncated or rounded from the screen's.
std::function<MouseState(int x, int y)> ScaledLanding(int width, int height, bool rounded);
// Where warps land, by name: where asked (no landing set), as sdl12-compat places them on two
// large screens, and nowhere.
struct Landing {
    const char* name;
    std::function<MouseState(int x, int y)> landing;
};
std::vector<Landing> Landings();
// Makes SDL_GetKeyState answer no table.
extern bool keyTableMissing;

// Back to no button, position (0, 0), no hooks, no warps, no grab, and SDL's own key table.
void Reset();

// SDL's key table, written directly.
void SetKey(SDLKey key, bool held);
void ReleaseAllKeys();

}  // namespace fakesdl

#endif
