#ifndef VELKORN_H
#define VELKORN_H

#include <SDL/SDL.h>
#include <string>

#include "media/velkornerror.h"

// The library's value of pi, to ten decimals.
constexpr double Pi = 3.1415926536;

// The display context: the screen surface the application opened and whether the library runs.
// It neither opens the display nor starts or stops SDL.
class Velkorn {
public:
    Velkorn();
    Velkorn(const Velkorn&) = delete;
    Velkorn& operator=(const Velkorn&) = delete;

    void Initialize(const std::string& file, const int& line, SDL_Surface* surface);
    bool Running(const std::string& file, const int& line) const;
    void Clear(const std::string& file, const int& line, Uint8 r, Uint8 g, Uint8 b);
    void ClearEvents(const std::string& file, const int& line);
    void Flip(const std::string& file, const int& line);
    Uint16 GetWidth(const std::string& file, const int& line) const;
    Uint16 GetHeight(const std::string& file, const int& line) const;
    SDL_Surface* GetSurface(const std::string& file, const int& line) const;
    void Quit(const std::string& file, const int& line);

private:
    void RequireRunning(const std::string& file, const int& line) const;
    void HidePointer();

    SDL_Surface* screen;
    bool running;
    // The system pointer's look from Initialize to Quit, which comes before SDL quits; none
    // where SDL cannot make one.
    SDL_Cursor* invisible;
};

#endif
