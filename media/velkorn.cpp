#include "media/velkorn.h"

#include "media/velkornsite.h"

VK_SELF_FILE

Velkorn::Velkorn() : screen(nullptr), running(false) {}

void Velkorn::Initialize(const std::string& file, const int& line, SDL_Surface* surface)
{
    if (surface == nullptr) throw VelkornError("Target surface not defined", file, line);
    screen = surface;
    SDL_ShowCursor(0);
    running = true;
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

void Velkorn::Quit(const std::string&, const int&)
{
    screen = nullptr;
    running = false;
}
