#include "media/velkorn.h"

#include "media/velkornsite.h"

VK_SELF_FILE

Velkorn::Velkorn() : screen(nullptr), running(false), invisible(nullptr) {}

void Velkorn::Initialize(const std::string& file, const int& line, SDL_Surface* surface)
{
    if (surface == nullptr) throw VelkornError("Target surface not defined", file, line);
    screen = surface;
    HidePointer();
    running = true;
}

// The pointer is hidden as a cursor without pixels where SDL can make one: hidden by
// SDL_ShowCursor, it would put sdl12-compat's full-screen mode into SDL 2's relative mouse mode,
// which follows the motion of relative devices only (not that of tablets, virtual machines,
// remote desktops or XTest) and in which a warp moves nothing but its own count.
void Velkorn::HidePointer()
{
    if (invisible == nullptr) {
        Uint8 none[8] = {};
        invisible = SDL_CreateCursor(none, none, 8, 8, 0, 0);
    }
    if (invisible == nullptr) {
        SDL_ShowCursor(0);
        return;
    }
    SDL_SetCursor(invisible);
    SDL_ShowCursor(1);
}

bool Velkorn::Running(const std::string&, const int&) const
{
    return running;
}

void Velkorn::RequireRunning(const std::string& file, const int& line) const
{
    if (!Running(VK_SELF)) throw VelkornError("Velkorn not initialized", file, line);
}

void Velkorn::Clear(const std::string& file, const int& line, Uint8 r, Uint8 g, Uint8 b)
{
    RequireRunning(file, line);
    SDL_Rect whole = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
    SDL_FillRect(screen, &whole, SDL_MapRGB(screen->format, r, g, b));
}

void Velkorn::ClearEvents(const std::string& file, const int& line)
{
    RequireRunning(file, line);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

void Velkorn::Flip(const std::string& file, const int& line)
{
    RequireRunning(file, line);
    SDL_Flip(screen);
}

Uint16 Velkorn::GetWidth(const std::string& file, const int& line) const
{
    RequireRunning(file, line);
    return static_cast<Uint16>(screen->w);
}

Uint16 Velkorn::GetHeight(const std::string& file, const int& line) const
{
    RequireRunning(file, line);
    return static_cast<Uint16>(screen->h);
}

SDL_Surface* Velkorn::GetSurface(const std::string& file, const int& line) const
{
    RequireRunning(file, line);
    return screen;
}

// The pointer stays hidden. Its cursor is freed while SDL still runs: SDL would free it when it
// quits, but a context may be started again before that.
void Velkorn::Quit(const std::string&, const int&)
{
    if (invisible != nullptr) {
        SDL_ShowCursor(0);
        SDL_FreeCursor(invisible);
        invisible = nullptr;
    }
    screen = nullptr;
    running = false;
}
