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
    // the move at once: the next Update reads it there, plus whatever the mouse moved since. To
    // find out where a warp landed, it reads SDL's mouse state and pumps SDL's events, as
    // often as it takes to land (a few times at most). Where no warp lands at all (a Wayland
    // compositor lets no program move its pointer), it hides the pointer with the input grabbed
    // until LetGo: SDL then follows the mouse's relative motion, and a warp puts SDL's pointer
    // where it is asked to. The snapshot itself changes only in Update.
    void Warp(const std::string& file, const int& line, Uint16 x, Uint16 y);
    // Gives the pointer back to the system after warps that had to follow relative motion:
    // the pointer (still without pixels) and the grab as they were before. Does nothing
    // otherwise.
    void LetGo(const std::string& file, const int& line);

private:
    struct POINT {
        int x;
        int y;
        bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
    };
    // Where a warp there lands: where SDL reports the pointer once it has seen the move.
    static POINT Land(const POINT& request);
    // Warps towards the target, each time corrected by the miss, until one lands on it or the
    // tries are used up; whether one landed.
    bool LandOn(const POINT& target);
    // Starts the warps to the target afresh: asked for the target itself, a pixel for a pixel.
    void Forget(const POINT& target);

    Uint8 buttons;
    int x;
    int y;
    // The point the warps aim at, the warp that landed there last, and how many pixels of a
    // warp move the pointer one pixel as SDL reports it, on each axis.
    POINT aim;
    POINT request;
    double carryX;
    double carryY;
    // Whether the warps follow relative motion, and the pointer and the grab from before.
    bool relative;
    int shownBefore;
    SDL_GrabMode grabBefore;
};

#endif
