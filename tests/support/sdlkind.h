#ifndef SDLKIND_H
#define SDLKIND_H

#include <string>

// Which of the two SDL 1.2 implementations this process runs on, as the dynamic linker chose it:
// LD_LIBRARY_PATH or LD_PRELOAD may put sdl12-compat (SDL 1.2 over SDL 2) in the place of classic
// SDL 1.2, under the same name. The program must run alike on both, but some of SDL's own ways,
// such as run-length encoding images for the blit, exist on classic SDL only.

// True on sdl12-compat, which reports versions from 1.2.50 up; classic SDL ends at 1.2.15.
bool SdlCompat();

// The loaded implementation and its version, such as "sdl12-compat 1.2.60", for messages.
std::string SdlName();

// The version of SDL 2 in this process as major * 10000 + minor * 100 + patch (2.32.4 is
// 23204), once sdl12-compat has loaded it (at SDL_Init); 0 without SDL 2.
int Sdl2Version();

#endif
