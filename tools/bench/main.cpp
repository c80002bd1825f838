// drovna-bench: runs the real body system headless, on SDL's dummy video driver, from a scenario
// on standard input or a random one, and prints the bodies left.

#include <SDL/SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "media/velkorn.h"
#include "options.h"
#include "scenario.h"
#include "sim/camera.h"
#include "sim/object.h"

namespace {

constexpr int ScreenWidth = 1024;
constexpr int ScreenHeight = 768;
constexpr int ScreenDepth = 16;
// From zoom 0 the camera's halving reaches exactly 1 after 25 steps; its offset never moves.
constexpr int SettlingSteps = 32;

Velkorn Display;
CAMERA Camera;
// In static storage like the program's: its star image is never released.
OBJECTSYSTEM System;

// Offset (0, 0) and zoom 1: screen points are world points.
void SetUpView()
{
    Camera.Load(&Display);
    Camera.Move(ScreenWidth / 2, ScreenHeight / 2);
    Camera.Zoom(1);
    for (int step = 0; step < SettlingSteps; ++step) Camera.Calculate();
}

// A body's values as a scenario line: every number with nine significant digits, which a float
// reads back from exactly.
std::string Line(const OBJECT& body)
{
    float x, y, vx, vy;
    body.GetPosition(x, y);
    body.GetVelocity(vx, vy);
    char text[160];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g", x, y, vx, vy, body.GetMass());
    return text;
}

void Print(const OBJECTSYSTEM& system)
{
    for (const OBJECT& body : system.GetObjects()) std::printf("%s\n", Line(body).c_str());
}

bool Finite(const OBJECT& body)
{
    float x, y, vx, vy;
    body.GetPosition(x, y);
    body.GetVelocity(vx, vy);
    for (const float value : {x, y, vx, vy, body.GetMass()})
        if (!std::isfinite(value)) return false;
    return true;
}

// A body with an infinity or NaN after a step.
class NotFinite : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bodies are counted from 1, in the order the bench prints them.
void RequireFinite(const OBJECTSYSTEM& system, int step)
{
    const std::vector<OBJECT>& bodies = system.GetObjects();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (!Finite(bodies[i]))
            throw NotFinite("step " + std::to_string(step) + ": body " + std::to_string(i + 1) +
                            " is not finite: " + Line(bodies[i]));
}

void Run(const BenchOptions& options, const std::vector<ScenarioBody>& bodies)
{
    SDL_Init(SDL_INIT_VIDEO);
    Display.Initialize(VK_HERE, SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, 0));
    SetUpView();
    System.Load(&Display, &Camera);
    for (const ScenarioBody& body : bodies) System.Add(body.x, body.y, body.vx, body.vy, body.mass);
    for (int step = 1; step <= options.steps; ++step) {
        System.Calculate();
        if (options.checkFinite) RequireFinite(System, step);
    }
    Print(System);
    Display.Quit(VK_HERE);
    SDL_Quit();
}

}  // namespace

int main(int argc, char** argv)
{
    BenchOptions options;
    std::vector<ScenarioBody> bodies;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
        bodies = options.random ? RandomScenario(*options.random, options.seed)
                                : ReadScenario(std::cin);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "drovna-bench: %s\n", error.what());
        return 2;
    }
    if (!options.root.empty() && chdir(options.root.c_str()) != 0) {
        std::fprintf(stderr, "drovna-bench: --root: cannot change to '%s'\n", options.root.c_str());
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    try {
        Run(options, bodies);
    } catch (const VelkornError& error) {
        std::fprintf(stderr, "drovna-bench: %s:%d: %s.\n", error.GetFile().c_str(), error.GetLine(),
                     error.GetMessage().c_str());
        return 1;
    } catch (const NotFinite& error) {
        std::fprintf(stderr, "drovna-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
