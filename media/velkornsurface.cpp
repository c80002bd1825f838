#include "media/velkornsurface.h"

bool HasAlpha(const SDL_Surface* surface)
{
    return surface->format->Amask != 0;
}

Uint32 Background(const SDL_PixelFormat* format, bool alpha)
{
    return alpha ? SDL_MapRGBA(format, 0, 0, 0, 0) : SDL_MapRGB(format, 255, 0, 255);
}

SurfaceLock::SurfaceLock(SDL_Surface* surface) : surface(surface), locked(false), readable(true)
{
    if (!SDL_MUSTLOCK(surface)) return;
    locked = SDL_LockSurface(surface) == 0;
    readable = locked;
}

SurfaceLock::~SurfaceLock()
{
    if (locked) SDL_UnlockSurface(surface);
}

bool SurfaceLock::Readable() const
{
    return readable;
}
