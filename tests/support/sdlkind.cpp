/*
 * Identifies SDL by asking the libraries already in the process, never by loading one.
 */
#include "sdlkind.h"

#include <SDL/SDL.h>
#include <dlfcn.h>

bool SdlCompat()
{
    const SDL_version* linked = SDL_Linked_Version();
    // The macro makes 1.2.15 into 1215 and 1.2.50 into 1250, so one comparison separates the two.
    return SDL_VERSIONNUM(linked->major, linked->minor, linked->patch) >= SDL_VERSIONNUM(1, 2, 50);
}

std::string SdlName()
{
    const SDL_version* linked = SDL_Linked_Version();
    return std::string(SdlCompat() ? "sdl12-compat " : "classic SDL ") +
           std::to_string(linked->major) + "." + std::to_string(linked->minor) + "." +
           std::to_string(linked->patch);
}

int Sdl2Version()
{
#if defined(__EMSCRIPTEN__)
    // Linked in whole: classic SDL 1.2 built from Debian's source, and no SDL 2 beside it.
    return 0;
#else
    // RTLD_NOLOAD gives a handle only if the library is already loaded; dlclose then returns the
    // reference this took.
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (sdl2 == nullptr) return 0;
    using GetVersion = void (*)(SDL_version*);
    const auto get = reinterpret_cast<GetVersion>(dlsym(sdl2, "SDL_GetVersion"));
    SDL_version version{};
    if (get != nullptr) get(&version);
    dlclose(sdl2);
    return version.major * 10000 + version.minor * 100 + version.patch;
#endif
}
