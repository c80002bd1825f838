#include "media/velkornsprite.h"

#include <SDL/sge.h>

#include <new>

#include "media/velkornsite.h"
#include "media/velkornsurface.h"
#include "media/velkorntransforms.h"

VK_SELF_FILE

// An image and the transformed results kept for drawing it, shared by the copies of a sprite and
// released with the last of them. A kept result must be the one a fresh transform would make
// now, so they go whenever the image's pixels may have changed, and none are kept once the image
// has been handed out: its holder may change it at any time.
class VelkornImage {
public:
    explicit VelkornImage(SDL_Surface* converted) : surface(converted) {}
    ~VelkornImage() { ReleaseSurface(surface); }
    VelkornImage(const VelkornImage&) = delete;
    VelkornImage& operator=(const VelkornImage&) = delete;

    SDL_Surface* Surface() const { return surface; }
    // Where results are kept, or null once the image has been handed out.
    VelkornTransforms* Kept() { return handedOut ? nullptr : &transforms; }
    void PixelsChanged() { transforms.Clear(); }
    void HandOut()
    {
        handedOut = true;
        transforms.Clear();
    }

private:
    SDL_Surface* const surface;
    VelkornTransforms transforms;
    bool handedOut = false;
};

namespace {

const Uint32 AlphaFlags = SDL_SRCALPHA | SDL_RLEACCEL;
const Uint32 KeyFlags = SDL_SRCCOLORKEY | SDL_RLEACCEL;

void SetKeyColour(SDL_Surface* surface)
{
    SDL_SetColorKey(surface, KeyFlags, SDL_MapRGB(surface->format, 255, 0, 255));
}

// Converts to the screen's format, by per-pixel alpha or by colour key; null when SDL fails.
SDL_Surface* ConvertForScreen(SDL_Surface* surface, bool alpha)
{
    SDL_Surface* converted = alpha ? SDL_DisplayFormatAlpha(surface) : SDL_DisplayFormat(surface);
    if (converted == nullptr) return nullptr;
    if (alpha)
        SDL_SetAlpha(converted, AlphaFlags, 255);
    else
        SetKeyColour(converted);
    return converted;
}

// A 32-bit RGBA software image, or null when SDL makes none of that size. SDL 1.2 takes a
// negative width or height for a large one of 16 bits when it clips, yet allocates no pixels for
// it, so filling or blitting such an image writes past its memory: it is refused here.
SDL_Surface* CreateWorkImage(int w, int h)
{
    if (w < 0 || h < 0) return nullptr;
    return SDL_CreateRGBSurface(0, w, h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
}

// SDL run-length encodes an image meant for it at its first blit. An image with an alpha channel
// keeps its pixels then only as the screen's format holds them, so on a 16-bit screen they come
// back changed when SDL decodes them for the next lock.
bool RunLengthEncoded(const SDL_Surface* surface)
{
    return (surface->flags & SDL_RLEACCEL) != 0;
}

}  // namespace

VelkornSprite::VelkornSprite() : filtering(false), caching(true), target(nullptr) {}

VelkornSprite::VelkornSprite(const std::string& file, const int& line, Velkorn* context)
    : filtering(false), caching(true), target(nullptr)
{
    if (context == nullptr) throw VelkornError("Target Velkorn not defined", file, line);
    target = context;
}

void VelkornSprite::SetVelkorn(const std::string& file, const int& line, Velkorn* context)
{
    if (context == nullptr) throw VelkornError("Target Velkorn not defined", file, line);
    if (!context->Running(VK_SELF)) throw VelkornError("Target Velkorn not running", file, line);
    target = context;
}

void VelkornSprite::Store(const std::string& file, const int& line, SDL_Surface* converted)
{
    Delete(VK_SELF);
    if (converted == nullptr) throw VelkornError("Conversion failed", file, line);
    try {
        image = std::make_shared<VelkornImage>(converted);
    } catch (const std::bad_alloc&) {
        // An image that cannot be kept is as good as not made.
        SDL_FreeSurface(converted);
        throw VelkornError("Conversion failed", file, line);
    }
    filtering = false;
}

void VelkornSprite::Load(const std::string& file, const int& line, std::string filename)
{
    if (target == nullptr) throw VelkornError("Velkorn not initialized", file, line);
    SDL_Surface* decoded = DecodeImage(filename);
    if (decoded == nullptr)
        throw VelkornError("File not found or the file is corrupted", file, line);
    SDL_Surface* converted = ConvertForScreen(decoded, HasAlpha(decoded));
    SDL_FreeSurface(decoded);
    Store(file, line, converted);
}

void VelkornSprite::LoadSurface(const std::string& file, const int& line, SDL_Surface* source,
                                int x, int y, int w, int h)
{
    if (target == nullptr) throw VelkornError("Velkorn not initialized", file, line);
    if (source == nullptr) throw VelkornError("Source surface not defined", file, line);
    SDL_Surface* work = CreateWorkImage(w, h);
    if (work == nullptr) throw VelkornError("SDL_CreateRGBSurface", file, line);

    const bool alpha = HasAlpha(source);
    SDL_Rect whole = {0, 0, static_cast<Uint16>(work->w), static_cast<Uint16>(work->h)};
    SDL_FillRect(work, &whole, Background(work->format, alpha));
    // Without surface alpha the blit copies the source's pixels, alpha included, unblended.
    SDL_SetAlpha(source, 0, 0);
    SDL_Rect from = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)};
    SDL_Rect to = {0, 0, 0, 0};
    SDL_UpperBlit(source, &from, work, &to);

    SDL_Surface* converted = ConvertForScreen(work, alpha);
    SDL_FreeSurface(work);
    Store(file, line, converted);
}

bool VelkornSprite::Loaded(const std::string&, const int&) const
{
    return image != nullptr;
}

void VelkornSprite::Delete(const std::string&, const int&)
{
    image.reset();
}

void VelkornSprite::RequireImage(const std::string& file, const int& line) const
{
    if (target == nullptr || !target->Running(VK_SELF))
        throw VelkornError("Velkorn not initialized", file, line);
    if (image == nullptr) throw VelkornError("Sprite not loaded", file, line);
}

void VelkornSprite::Draw(const std::string& file, const int& line, Sint16 x, Sint16 y)
{
    RequireImage(file, line);
    SDL_Surface* screen = target->GetSurface(VK_SELF);
    SDL_Surface* pixels = image->Surface();
    const int w = pixels->w;
    const int h = pixels->h;
    if (x < -w || x > screen->w + w || y < -h || y > screen->h + h) return;
    SDL_Rect from = {0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_Rect to = {x, y, 0, 0};
    const bool encoded = RunLengthEncoded(pixels);
    const int blitted = SDL_UpperBlit(pixels, &from, screen, &to);
    if (!encoded && RunLengthEncoded(pixels)) image->PixelsChanged();
    if (blitted != 0) throw VelkornError("SDL_BlitSurface", file, line);
}

void VelkornSprite::Rotate(const std::string& file, const int& line, Sint16 x, Sint16 y,
                           double angle, double xscale, double yscale)
{
    RequireImage(file, line);
    SDL_Surface* screen = target->GetSurface(VK_SELF);
    const double marginX = image->Surface()->w * xscale * 1.5;
    const double marginY = image->Surface()->h * yscale * 1.5;
    if (x < -marginX || x > screen->w + marginX || y < -marginY || y > screen->h + marginY) return;

    const float degrees = static_cast<float>(angle * (180.0 / Pi));
    const float xs = static_cast<float>(xscale);
    const float ys = static_cast<float>(yscale);
    const Uint8 flags = filtering ? SGE_TAA | SGE_TSAFE : 0;
    TemporarySurface made;
    SDL_Surface* result = Result(file, line, degrees, xs, ys, flags, made);

    SDL_Rect from = {0, 0, static_cast<Uint16>(result->w), static_cast<Uint16>(result->h)};
    SDL_Rect to = {static_cast<Sint16>(x - result->w / 2), static_cast<Sint16>(y - result->h / 2),
                   0, 0};
    if (SDL_UpperBlit(result, &from, screen, &to) != 0)
        throw VelkornError("SDL_BlitSurface", file, line);
}

// A new image, owned by the caller, with the key colour set where the image has no alpha channel.
SDL_Surface* VelkornSprite::Transform(const std::string& file, const int& line, float degrees,
                                      float xscale, float yscale, Uint8 flags) const
{
    SDL_Surface* source = image->Surface();
    SDL_Surface* result = sge_transform_surface(
        source, Background(source->format, HasAlpha(source)), degrees, xscale, yscale, flags);
    if (result == nullptr) throw VelkornError("sge_transform_surface", file, line);
    if (!HasAlpha(source)) SetKeyColour(result);
    return result;
}

// The result to draw for these values: a kept one, or one made now and kept. One that is not kept
// (caching is off, the image has been handed out, or there is no memory to keep it) is left in
// `made`, for the caller to release after drawing it.
SDL_Surface* VelkornSprite::Result(const std::string& file, const int& line, float degrees,
                                   float xscale, float yscale, Uint8 flags, TemporarySurface& made)
{
    VelkornTransforms* kept = caching ? image->Kept() : nullptr;
    const VelkornTransforms::Key key = VelkornTransforms::KeyOf(degrees, xscale, yscale, flags);
    if (kept != nullptr)
        if (SDL_Surface* found = kept->Find(key)) return found;
    made.reset(Transform(file, line, degrees, xscale, yscale, flags));
    if (kept != nullptr && kept->Keep(key, made.get())) return made.release();
    return made.get();
}

void VelkornSprite::Scale(const std::string& file, const int& line, Sint16 x, Sint16 y,
                          double xscale, double yscale)
{
    Rotate(file, line, x, y, 0, xscale, yscale);
}

Uint16 VelkornSprite::GetWidth(const std::string& file, const int& line) const
{
    RequireImage(file, line);
    return static_cast<Uint16>(image->Surface()->w);
}

Uint16 VelkornSprite::GetHeight(const std::string& file, const int& line) const
{
    RequireImage(file, line);
    return static_cast<Uint16>(image->Surface()->h);
}

SDL_Surface* VelkornSprite::GetSurface(const std::string& file, const int& line) const
{
    RequireImage(file, line);
    image->HandOut();
    return image->Surface();
}

Uint32 VelkornSprite::GetPixel(const std::string& file, const int& line, Sint16 x, Sint16 y) const
{
    RequireImage(file, line);
    SDL_Surface* pixels = image->Surface();
    if (x < 0 || y < 0 || x >= pixels->w || y >= pixels->h) return 0;
    const SurfaceLock lock(pixels);
    return lock.Readable() ? sge_GetPixel(pixels, x, y) : 0;
}

Uint32 VelkornSprite::MapPixel(const std::string& file, const int& line, int r, int g, int b,
                               int a) const
{
    RequireImage(file, line);
    const SDL_Surface* pixels = image->Surface();
    const Uint8 red = static_cast<Uint8>(r);
    const Uint8 green = static_cast<Uint8>(g);
    const Uint8 blue = static_cast<Uint8>(b);
    if (HasAlpha(pixels))
        return SDL_MapRGBA(pixels->format, red, green, blue, static_cast<Uint8>(a));
    return SDL_MapRGB(pixels->format, red, green, blue);
}

void VelkornSprite::SetFiltering(const std::string& file, const int& line, bool on)
{
    if (image == nullptr) throw VelkornError("Sprite not loaded", file, line);
    filtering = on;
}

void VelkornSprite::SetCaching(const std::string&, const int&, bool on)
{
    caching = on;
}
