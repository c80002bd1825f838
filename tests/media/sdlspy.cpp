/*
 * Records calls to four SDL and SGE functions in the shared variables of sdlspy, then hands each
 * call to the library's own function unless a test has asked for a failure. A test sets the flags
 * or the watched surface, runs the code under test and reads the records; Reset puts all of them
 * back to their starting values.
 */
#include "sdlspy.h"

#include <SDL/sge.h>

#include "interpose.h"

namespace sdlspy {

std::vector<Blit> screenBlits;
std::vector<Transform> transforms;
std::vector<SDL_Surface*> flips;
bool transformFails = false;
bool screenBlitFails = false;
int releases = 0;
int releasesWhileDown = 0;
SDL_Surface* watched = nullptr;
int watchedReleases = 0;

void Reset()
{
    screenBlits.clear();
    transforms.clear();
    flips.clear();
    transformFails = false;
    screenBlitFails = false;
    releases = 0;
    releasesWhileDown = 0;
    watched = nullptr;
    watchedReleases = 0;
}

}  // namespace sdlspy

DECLARE_ORIGINAL(SDL_UpperBlit);
DECLARE_ORIGINAL(sge_transform_surface);
DECLARE_ORIGINAL(SDL_FreeSurface);
DECLARE_ORIGINAL(SDL_Flip);

extern "C" int INTERPOSED(SDL_UpperBlit)(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst,
                                         SDL_Rect* dstrect)
{
    static const auto real = ORIGINAL(SDL_UpperBlit);
    // SDL_GetVideoSurface returns null while no video mode is set, and a null destination must not
    // count as the screen then.
    if (dst != nullptr && dst == SDL_GetVideoSurface()) {
        const SDL_Rect whole = {0, 0, static_cast<Uint16>(src->w), static_cast<Uint16>(src->h)};
        const SDL_Rect to = dstrect != nullptr ? *dstrect : SDL_Rect{0, 0, 0, 0};
        // Copied ahead of the real call, which writes the clipped rectangle back into dstrect.
        sdlspy::screenBlits.push_back({srcrect != nullptr ? *srcrect : whole, to.x, to.y});
        if (sdlspy::screenBlitFails) {
            SDL_SetError("Blit refused by the test");
            return -1;
        }
    }
    return real(src, srcrect, dst, dstrect);
}

extern "C" SDL_Surface* INTERPOSED(sge_transform_surface)(SDL_Surface* src, Uint32 bcol,
                                                          float angle, float xscale, float yscale,
                                                          Uint8 flags)
{
    static const auto real = ORIGINAL(sge_transform_surface);
    sdlspy::transforms.push_back({angle, xscale, yscale, flags});
    // The attempt is already recorded, so a refused transform still counts.
    if (sdlspy::transformFails) return nullptr;
    return real(src, bcol, angle, xscale, yscale, flags);
}

extern "C" void INTERPOSED(SDL_FreeSurface)(SDL_Surface* surface)
{
    static const auto real = ORIGINAL(SDL_FreeSurface);
    // Releases are matched by address and counted before the real call; a null pointer, which SDL
    // ignores, adds nothing.
    if (surface != nullptr) {
        ++sdlspy::releases;
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) ++sdlspy::releasesWhileDown;
        if (surface == sdlspy::watched) ++sdlspy::watchedReleases;
    }
    real(surface);
}

extern "C" int INTERPOSED(SDL_Flip)(SDL_Surface* screen)
{
    static const auto real = ORIGINAL(SDL_Flip);
    sdlspy::flips.push_back(screen);
    return real(screen);
}
