// SDL 1.2 ships no start-up layer for this platform: this is it. SDL is shut down at process
// exit on every path, also after an error report, and the entry's result is the exit status.
#include <SDL/SDL.h>
#include <cstdlib>

#include "platform/entry.h"

int main(int argc, char* argv[])
{
    std::atexit(SDL_Quit);
    return SDL_main(argc, argv);
}
