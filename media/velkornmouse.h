#ifndef VELKORNMOUSE_H
#define VELKORNMOUSE_H

#include <SDL/SDL.h>
#include <string>

// A snapshot of the mouse, taken by Update; nothing here can fail.
class VelkornMouse {
public:
    VelkornMouse();

    void Update(const std::string& file, const int& line);
    int GetX(const std::string& file, const int& line) const;
    int GetY(const std::string& file, const int& line) const;
    // Buttons are numbered as SDL numbers them (1 left, 3 right); numbers outside 1 to 8 are
    // never held.
    bool operator()(const std::string& file, const int& line, int button) const;

    // Moves the system pointer so that SDL reports it at (x, y) of the screen, and lets SDL see
    // the move at once: the next Update reads it. The snapshot itself changes only in Update.
    void Warp(const std::string& file, const int& line, Uint16 x, Uint16 y);

private:
    struct POINT {
        int x;
        int y;
        bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
    };
    // Where a warp there lands: where SDL reports the pointer once it has seen the move.
    static POINT Land(const POINT& request);

    Uint8 buttons;
    int x;
    int y;
    // The point the warps aim at and the warp that lands there, learned at the first warp to it.
    POINT aim;
    POINT request;
};

#endif
