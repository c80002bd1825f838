#include "sdlkind.h"

#include <SDL/SDL.h>

bool SdlCompat()
{
    const SDL_version* linked = SDL_Linked_Version();
    return SDL_VERSIONNUM(linked->major, linked->minor, linked->patch) >= SDL_VERSIONNUM(1, 2, 50);
}

std::string SdlName()
{
    const SDL_version* linked = SDL_Linked_Version();
    return std::string(SdlCompat() ? "sdl12-compat " : "classic SDL ") +
           std::to_string(linked->major) + "." + std::to_string(linked->minor) + "." +
           std::to_string(linked->patch);
}
