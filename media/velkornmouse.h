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
    // the move at once: the next Update reads it there, plus whatever the mouse moved since.
    // Where SDL reports the pointer there already, it does nothing, since a warp would change
    // nothing that SDL reports. Otherwise it reads SDL's mouse state and pumps SDL's events to
    // find out where the warp landed, and tells a miss, which the same warp repeats, from the
    // mouse's motion, which it leaves for the next Update to read:
    // - the first warp after LetGo (or to another point) puts the pointer there, warping again
    //   until it lands (a few times at most);
    // - a later warp holds it there: it warps once, and a second time only where the first landed
    //   off as it did the last time, with the pointer lying still there since.
    // Where no warp moves the pointer at all (a Wayland compositor lets no program move its
    // pointer), it hides the pointer with the input grabbed until LetGo: SDL then follows the
    // mouse's relative motion, and a warp puts SDL's pointer where it is asked to. The snapshot
    // itself changes only in Update.
    void Warp(const std::string& file, const int& line, Uint16 x, Uint16 y);
    // Ends the warps' hold: the next warp puts the pointer anew. After warps that had to follow
    // relative motion, it gives the pointer back to the system: the pointer (still without
    // pixels) and the grab as they were before.
    void LetGo(const std::string& file, const int& line);

private:
    struct POINT {
        int x;
        int y;
        bool operator==(const POINT& other) const { return x == other.x && y == other.y; }
    };
    // A warp asked for and where it landed.
    struct LANDING {
        bool known = false;
        POINT asked{0, 0};
        POINT landed{0, 0};
    };
    // Where SDL reports the pointer now.
    static POINT Pointer();
    // Where a warp there lands: where SDL reports the pointer once it has seen the move.
    static POINT Land(const POINT& request);
    // Warps towards the target as Warp tells; whether the pointer is on it.
    bool LandOn(const POINT& target);
    // Corrects the request by the miss that it repeated, by as much as the last two misses show
    // a warp to carry.
    void Learn(const POINT& landed);
    // Starts the warps to the target afresh: asked for the target itself, a pixel for a pixel.
    void Forget(const POINT& target);

    Uint8 buttons;
    int x;
    int y;
    // The point the warps aim at and the warp asked for it; where the last warp landed, and the
    // last miss that repeated; how many pixels of a warp move the pointer one pixel as SDL
    // reports it, on each axis.
    POINT aim;
    POINT request;
    LANDING last;
    LANDING miss;
    double carryX;
    double carryY;
    // Whether the next warp puts the pointer (rather than holds it), and the warps in a row
    // that left it where it was.
    bool placing;
    int stillWarps;
    // Whether the warps follow relative motion, and the pointer and the grab from before.
    bool relative;
    int shownBefore;
    SDL_GrabMode grabBefore;
};

#endif
