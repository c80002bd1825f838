// Makes the README's screenshot: the sandbox on an X server of its own with a few stars placed
// through real input. Usage: drovna-screenshot OUTPUT.png

#include <iostream>
#include <stdexcept>

#include "harness.h"
#include "program.h"
#include "reference.h"

using namespace harness;

namespace {

// Puts the pointer at (x, y) and waits until its image has come to rest there.
void Point(XServer& x, int px, int py)
{
    x.MoveMouse(px, py);
    const Area still = StillArea([&] {
        const Image screen = x.Screenshot();
        if (LitBox(screen, {px, py, 6, 10}, 100).w == 0) return Area{0, 0, 0, 0};
        return LitBox(screen, {px - 20, py - 20, 46, 50}, 100);
    });
    if (still.w == 0) throw std::runtime_error("the pointer image did not come to rest");
}

// Adds the star that makes `stars` with the number key's mass at (x, y).
void AddStar(XServer& x, const std::string& numberKey, int px, int py, int stars)
{
    Point(x, px, py);
    x.Hold(numberKey);
    const bool added = x.HoldButtonUntil(1, [&] { return StarsShown(x.Screenshot()) == stars; });
    x.Release(numberKey);
    if (!added) throw std::runtime_error("the overlay never counted the star");
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: drovna-screenshot OUTPUT.png\n";
        return 2;
    }
    XServer x;
    Drovna program(x.Environment());
    const Image settled = RenderText(OverlayText(Settled, 0, 5));
    if (!WaitFor([&] { return Mismatches(x.Screenshot(), settled, OverlayArea()) == 0; })) {
        std::cerr << "drovna-screenshot: the overlay never appeared\n";
        return 1;
    }
    try {
        // Small stars first and the heaviest last, so that the picture is taken before gravity
        // has pulled them together.
        AddStar(x, "3", 330, 560, 1);
        AddStar(x, "5", 880, 230, 2);
        AddStar(x, "2", 560, 660, 3);
        AddStar(x, "6", 900, 600, 4);
        AddStar(x, "4", 420, 300, 5);
        AddStar(x, "0", 650, 420, 6);
        Point(x, 760, 500);
    } catch (const std::exception& error) {
        std::cerr << "drovna-screenshot: " << error.what() << "\n";
        return 1;
    }
    x.Screenshot().SavePng(argv[1]);
    std::cout << "wrote " << argv[1] << "\n";
    return 0;
}
