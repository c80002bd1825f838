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

private:
    Uint8 buttons;
    int x;
    int y;
};

#endif
