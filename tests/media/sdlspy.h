#ifndef SDLSPY_H
#define SDLSPY_H

// Watches what the library hands to SDL's blit, flip and release and to SGE's transform: a sprite
// drawn just off the screen is blitted and clipped away entirely, and a flip on the dummy video
// driver changes no pixel: the screen shows neither. It also makes the blit or the transform fail
// on request, alike on every SDL: the two SDL 1.2 implementations refuse different blits. Linked
// into a test program, these definitions take the place of the libraries' own and call them on.

#include <SDL/SDL.h>

#include <vector>

namespace sdlspy {

// A blit onto the video surface as it was asked for, before SDL clipped it.
struct Blit {
    SDL_Rect from;
    Sint16 x;
    Sint16 y;
};

struct Transform {
    float angle;
    float xscale;
    float yscale;
    Uint8 flags;
};

extern std::vector<Blit> screenBlits;
extern std::vector<Transform> transforms;
// The surfaces handed to SDL_Flip, in order.
extern std::vector<SDL_Surface*> flips;
// Makes sge_transform_surface return no image.
extern bool transformFails;
// Makes SDL_UpperBlit onto the video surface draw nothing and report failure (-1), as SDL does
// with a blit it refuses. The blit is watched all the same.
extern bool screenBlitFails;

// Images released through SDL_FreeSurface: all of them, those released while SDL's video was
// down, and the watched one.
extern int releases;
extern int releasesWhileDown;
extern SDL_Surface* watched;
extern int watchedReleases;

void Reset();

}  // namespace sdlspy

#endif
