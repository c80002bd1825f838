#include "media/velkornsurface.h"

#include <SDL/SDL_image.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// An image file open for reading, read through SDL's stream interface.
struct File {
    int fd;
    long size;
    long at;
};

File* Of(SDL_RWops* stream)
{
    return static_cast<File*>(stream->hidden.unknown.data1);
}

int SDLCALL Seek(SDL_RWops* stream, int offset, int whence)
{
    File* file = Of(stream);
    const long base = whence == RW_SEEK_CUR ? file->at : whence == RW_SEEK_END ? file->size : 0;
    file->at = std::clamp(base + offset, 0L, file->size);
    return static_cast<int>(file->at);
}

// Up to `wanted` bytes of the file from `at`; a failed read ends them as the file's end does.
std::size_t ReadAt(int fd, long at, Uint8* to, std::size_t wanted)
{
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t read = pread(fd, to + got, wanted - got, at + static_cast<long>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

// Answers the true count of whole objects read, and fills what lies past the end with zeros:
// SDL_image's PNG reader ignores short reads and lets libpng parse whatever its buffer held
// before, the stale bytes of the last chunk, so that a file cut short after a text chunk has
// libpng warn about that chunk for ever. Zeros make no chunk type or compressed block that libpng
// accepts, so it fails at once.
int SDLCALL Read(SDL_RWops* stream, void* to, int size, int count)
{
    if (size <= 0 || count <= 0) return 0;
    File* file = Of(stream);
    Uint8* bytes = static_cast<Uint8*>(to);
    const std::size_t wanted = static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
    const std::size_t left = static_cast<std::size_t>(file->size - file->at);
    const std::size_t copied = ReadAt(file->fd, file->at, bytes, std::min(wanted, left));
    std::memset(bytes + copied, 0, wanted - copied);
    file->at += static_cast<long>(copied);
    return static_cast<int>(copied / static_cast<std::size_t>(size));
}

int SDLCALL Write(SDL_RWops*, const void*, int, int)
{
    return -1;
}

int SDLCALL Close(SDL_RWops* stream)
{
    File* file = Of(stream);
    close(file->fd);
    delete file;
    SDL_FreeRW(stream);
    return 0;
}

bool IsImageFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_size <= LargestImageFile;
}

// The file open for reading, or -1 when it is not a regular file of an image's size. Its kind is
// known before it is opened, since opening some kinds waits or does harm: the open of a named
// pipe that nobody writes to never returns. The path may name another file by the time it is
// opened, hence the second look; the open itself does not wait either way.
int OpenImageFile(const std::string& filename, long& size)
{
    struct stat status;
    if (stat(filename.c_str(), &status) != 0 || !IsImageFile(status)) return -1;
    const int fd = open(filename.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fstat(fd, &status) != 0 || !IsImageFile(status)) {
        close(fd);
        return -1;
    }
    size = static_cast<long>(status.st_size);
    return fd;
}

}  // namespace

SDL_Surface* DecodeImage(const std::string& filename)
{
    long size = 0;
    const int fd = OpenImageFile(filename, size);
    if (fd < 0) return nullptr;
    File* file = new (std::nothrow) File{fd, size, 0};
    SDL_RWops* stream = file != nullptr ? SDL_AllocRW() : nullptr;
    if (stream == nullptr) {
        delete file;
        close(fd);
        return nullptr;
    }
    stream->seek = Seek;
    stream->read = Read;
    stream->write = Write;
    stream->close = Close;
    stream->hidden.unknown.data1 = file;
    // The extension as IMG_Load takes it: after the name's last dot. SDL_image only compares it,
    // though it asks for it without const.
    const auto dot = filename.rfind('.');
    char* type = dot == std::string::npos || dot + 1 == filename.size()
                     ? nullptr
                     : const_cast<char*>(filename.c_str() + dot + 1);
    // The stream goes with the call, on every path.
    return IMG_LoadTyped_RW(stream, 1, type);
}

void ReleaseSurface(SDL_Surface* surface)
{
    if (surface == nullptr) return;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_FreeSurface(surface);
        return;
    }
    static std::vector<SDL_Surface*>* const left = new (std::nothrow) std::vector<SDL_Surface*>;
    if (left == nullptr) return;
    try {
        left->push_back(surface);
    } catch (const std::bad_alloc&) {
        // Then it is merely lost: nothing but the end of the process comes after SDL_Quit.
    }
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
