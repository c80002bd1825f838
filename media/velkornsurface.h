#ifndef VELKORNSURFACE_H
#define VELKORNSURFACE_H

#include <SDL/SDL.h>

#include <memory>
#include <string>

// Surface helpers shared by the sprites and the font.

// Image files larger than this are refused unread. The largest image this program can use is a
// font strip as wide as SDL makes surfaces (16383 pixels) and as high as the screen (768), which
// stored without compression at 32 bits per pixel takes 48 MiB; the cap leaves room above that,
// and it keeps what is read of a file that holds no such image short.
constexpr long LargestImageFile = 64L << 20;

// Reads and decodes an image file with SDL_image, as IMG_Load does (the type guessed from the
// content, or from the name's extension for types without a signature); null when the file cannot
// be read or decoded. Only regular files up to LargestImageFile are opened, and they are read as
// the decoder asks, never whole, so that memory does not grow with the file. The caller owns the
// image.
SDL_Surface* DecodeImage(const std::string& filename);

// Releases an image that outlives the call that made it, while SDL's video runs. Once SDL has
// shut its video down, freeing would use the state it tore down (a hardware surface belongs to
// the video device), so the image is left alone and kept, still reachable, until the process ends.
void ReleaseSurface(SDL_Surface* surface);

// An image made and released within one call, on every path.
struct TemporaryRelease {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using TemporarySurface = std::unique_ptr<SDL_Surface, TemporaryRelease>;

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
