#ifndef VELKORNSURFACE_H
#define VELKORNSURFACE_H

#include <SDL/SDL.h>

#include <string>

// Surface helpers shared by the sprites and the font.

// Reads and decodes an image file with SDL_image, as IMG_Load does (the type guessed from the
// content, or from the name's extension for types without a signature); null when the file cannot
// be read or decoded. The caller owns the image.
SDL_Surface* DecodeImage(const std::string& filename);

bool HasAlpha(const SDL_Surface* surface);

// What stands for "nothing here" in the given format: transparent black for images with an
// alpha channel, the magenta key colour for the others.
Uint32 Background(const SDL_PixelFormat* format, bool alpha);

// Keeps a surface's pixels readable while it lives. Some surfaces, run-length encoded ones among
// them, hold no plain pixels until SDL has locked them.
class SurfaceLock {
public:
    explicit SurfaceLock(SDL_Surface* surface);
    ~SurfaceLock();
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

    // False when SDL refused the lock: the pixels must not be read then.
    bool Readable() const;

private:
    SDL_Surface* surface;
    bool locked;
    bool readable;
};

#endif
