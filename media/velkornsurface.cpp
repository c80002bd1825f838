#include "media/velkornsurface.h"

#include <SDL/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// A file's bytes in memory, read through SDL's stream interface.
struct Contents {
    std::vector<Uint8> bytes;
    std::size_t at = 0;
};

Contents* Of(SDL_RWops* stream)
{
    return static_cast<Contents*>(stream->hidden.unknown.data1);
}

int SDLCALL Seek(SDL_RWops* stream, int offset, int whence)
{
    Contents* contents = Of(stream);
    const long size = static_cast<long>(contents->bytes.size());
    const long base = whence == RW_SEEK_CUR ? static_cast<long>(contents->at)
                      : whence == RW_SEEK_END ? size
                                              : 0;
    contents->at = static_cast<std::size_t>(std::clamp(base + offset, 0L, size));
    return static_cast<int>(contents->at);
}

// Answers the true count of whole objects read, and fills what lies past the end with zeros:
// SDL_image's PNG reader ignores short reads and lets libpng parse whatever its buffer held
// before, the stale bytes of the last chunk, so that a file cut short after a text chunk has
// libpng warn about that chunk for ever. Zeros make no chunk type or compressed block that libpng
// accepts, so it fails at once.
int SDLCALL Read(SDL_RWops* stream, void* to, int size, int count)
{
    if (size <= 0 || count <= 0) return 0;
    Contents* contents = Of(stream);
    const std::size_t wanted = static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
    const std::size_t copied = std::min(wanted, contents->bytes.size() - contents->at);
    // An empty file has no bytes to copy from, not even an address.
    if (copied > 0) std::memcpy(to, contents->bytes.data() + contents->at, copied);
    std::memset(static_cast<Uint8*>(to) + copied, 0, wanted - copied);
    contents->at += copied;
    return static_cast<int>(copied / static_cast<std::size_t>(size));
}

int SDLCALL Write(SDL_RWops*, const void*, int, int)
{
    return -1;
}

int SDLCALL Close(SDL_RWops* stream)
{
    delete Of(stream);
    SDL_FreeRW(stream);
    return 0;
}

}  // namespace

SDL_Surface* DecodeImage(const std::string& filename)
{
    std::ifstream in(filename, std::ios::binary);
    if (!in) return nullptr;
    auto contents = std::make_unique<Contents>();
    contents->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) return nullptr;
    stream->seek = Seek;
    stream->read = Read;
    stream->write = Write;
    stream->close = Close;
    stream->hidden.unknown.data1 = contents.release();
    // The extension as IMG_Load takes it: after the name's last dot.
    std::string type;
    if (const auto dot = filename.rfind('.'); dot != std::string::npos) type = filename.substr(dot + 1);
    // The stream goes with the call, on every path.
    return IMG_LoadTyped_RW(stream, 1, type.empty() ? nullptr : type.data());
}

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
