// Makes the README's screenshot: the sandbox on an X server of its own with a few stars placed
// through real input. Usage: drovna-screenshot OUTPUT.png

#include <chrono>
#include <iostream>
#include <thread>

#include "harness.h"

using namespace harness;
using namespace std::chrono_literals;

namespace {

void AddStar(XServer& x, const std::string& numberKey, int px, int py)
{
    x.MoveMouse(px, py);
    std::this_thread::sleep_for(250ms);
    x.Hold(numberKey);
    x.HoldButton(1);
    std::this_thread::sleep_for(100ms);
    x.ReleaseButton(1);
    x.Release(numberKey);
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
    std::this_thread::sleep_for(1s);
    // Small stars first and the heaviest last, so that the picture is taken before gravity
    // has pulled them together.
    AddStar(x, "3", 330, 560);
    AddStar(x, "5", 880, 230);
    AddStar(x, "2", 560, 660);
    AddStar(x, "6", 900, 600);
    AddStar(x, "4", 420, 300);
    AddStar(x, "0", 650, 420);
    x.MoveMouse(760, 500);
    std::this_thread::sleep_for(150ms);
    x.Screenshot().SavePng(argv[1]);
    std::cout << "wrote " << argv[1] << "\n";
    return 0;
}
