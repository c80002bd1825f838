// The start-up layer in a browser tab. SDL 1.2 runs there on its dummy video driver, as on
// Debian, with its own blitters and libpng's decoding: this layer is what a video driver would be
// besides. It puts the 16-bit screen into the page's canvas at every flip and then yields to the
// browser, which runs the page's handlers of the keyboard and the mouse; they hand their events
// to SDL here, as a driver's event pump would, so that SDL's key and mouse state follow them.
// The program's loop never returns to the browser by itself: the build unwinds and rewinds it
// around each yield (Asyncify).
#include <SDL/SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <vector>

#include "platform/entry.h"

// SDL's own entry points for a video driver's events (SDL_events_c.h, not installed): SDL records
// the key and mouse state from them and queues the events.
extern "C" {
int SDL_PrivateKeyboard(Uint8 state, SDL_keysym* key);
int SDL_PrivateMouseMotion(Uint8 buttonstate, int relative, Sint16 x, Sint16 y);
int SDL_PrivateMouseButton(Uint8 state, Uint8 button, Sint16 x, Sint16 y);
int __real_SDL_Flip(SDL_Surface* screen);
}

namespace {

// The page's pixels of a 16-bit screen value: its channels with their bits repeated to 8 and no
// transparency, in the canvas's byte order (red first).
std::vector<Uint32> MakeColours()
{
    std::vector<Uint32> colours(65536);
    for (Uint32 value = 0; value < colours.size(); ++value) {
        const Uint32 r = value >> 11, g = (value >> 5) & 0x3f, b = value & 0x1f;
        colours[value] =
            (r << 3 | r >> 2) | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2) << 16 | 0xff000000u;
    }
    return colours;
}

// The screen as the canvas takes it; only a 16-bit screen, the program's mode, is shown.
void Present(SDL_Surface* screen)
{
    static const std::vector<Uint32> colours = MakeColours();
    static std::vector<Uint32> page;
    if (screen->format->BytesPerPixel != 2) return;
    page.resize(size_t(screen->w) * screen->h);
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y) {
        const Uint16* row = reinterpret_cast<const Uint16*>(
            static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
        Uint32* out = page.data() + size_t(y) * screen->w;
        for (int x = 0; x < screen->w; ++x) out[x] = colours[row[x]];
    }
    SDL_UnlockSurface(screen);
    EM_ASM({ Drovna.show($0, $1, $2); }, page.data(), screen->w, screen->h);
}

}  // namespace

// Every flip of the program, SDL_Flip wrapped by the linker.
extern "C" int __wrap_SDL_Flip(SDL_Surface* screen)
{
    const int result = __real_SDL_Flip(screen);
    Present(screen);
    emscripten_sleep(0);
    return result;
}

// The page's events, called while the program yields.
extern "C" EMSCRIPTEN_KEEPALIVE void WebKey(int down, int symbol)
{
    SDL_keysym key = {};
    key.sym = static_cast<SDLKey>(symbol);
    SDL_PrivateKeyboard(down ? SDL_PRESSED : SDL_RELEASED, &key);
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebMotion(int relative, int x, int y)
{
    SDL_PrivateMouseMotion(0, relative, static_cast<Sint16>(x), static_cast<Sint16>(y));
}

extern "C" EMSCRIPTEN_KEEPALIVE void WebButton(int down, int button)
{
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    SDL_PrivateMouseButton(down ? SDL_PRESSED : SDL_RELEASED, static_cast<Uint8>(button),
                           static_cast<Sint16>(x), static_cast<Sint16>(y));
}

// SDL is shut down on every path, also after an error report; the page then says that the
// program has ended, with its status.
int main(int argc, char* argv[])
{
    // The dummy driver, the only one built, offers itself only when asked for.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const int status = SDL_main(argc, argv);
    SDL_Quit();
    EM_ASM({ Drovna.ended($0); }, status);
    return status;
}
