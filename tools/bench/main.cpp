// drovna-bench: runs the real body system headless, on SDL's dummy video driver, from a scenario
// on standard input or a random one, and prints the bodies left. What the steps and the frames
// took goes to the standard error stream.

#include <SDL/SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "algebraic.h"
#include "floors.h"
#include "media/velkorn.h"
#include "options.h"
#include "scenario.h"
#include "sim/camera.h"
#include "pairs/floatmode.h"
#include "sim/object.h"
#include "pairs/threadpool.h"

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

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Time spent in the steps and in the frames, and the work done in them.
struct Timings {
    int steps = 0;
    double pairs = 0;
    Clock::duration stepping{};
    int frames = 0;
    Clock::duration drawing{};
};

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
std::string Line(const BODY& body)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g", body.x, body.y, body.vx, body.vy,
                  body.mass);
    return text;
}

void Print(const OBJECTSYSTEM& system)
{
    for (const OBJECT& body : system.GetObjects())
        std::printf("%s\n", Line(body.GetBody()).c_str());
}

bool Finite(const BODY& body)
{
    for (const float value : {body.x, body.y, body.vx, body.vy, body.mass})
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
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const BODY body = bodies[i].GetBody();
        if (!Finite(body))
            throw NotFinite("step " + std::to_string(step) + ": body " + std::to_string(i + 1) +
                            " is not finite: " + Line(body));
    }
}

// Times one step of `bodies` bodies.
template <typename Stepping>
void Step(double bodies, Timings& timings, Stepping step)
{
    const Clock::time_point start = Clock::now();
    step();
    timings.stepping += Clock::now() - start;
    timings.pairs += bodies * (bodies - 1);
    ++timings.steps;
}

// A frame as the program draws it, without the overlay and the pointer.
void Frame(Timings& timings)
{
    const Clock::time_point start = Clock::now();
    Display.Clear(VK_HERE, 0, 0, 0);
    System.Draw();
    Display.Flip(VK_HERE);
    timings.drawing += Clock::now() - start;
    ++timings.frames;
}

std::string Counted(int count, const std::string& thing)
{
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

PAIRKERNEL KernelOf(const BenchOptions& options)
{
    return options.kernel.value_or(BestKernel());
}

bool Parallel(const BenchOptions& options)
{
    return !options.reference && !options.algebraic;
}

const char* PassKind(const BenchOptions& options)
{
    if (options.reference) return "reference";
    if (options.algebraic) return "algebraic";
    return "parallel";
}

// The reference pass runs on one thread and has no kernel.
std::string PassName(const BenchOptions& options)
{
    std::string name = std::string(PassKind(options)) + " pass";
    if (Parallel(options)) name += std::string(", ") + NameOf(KernelOf(options)) + " kernel";
    if (!options.reference) name += ", " + Counted(*options.threads, "thread");
    return name;
}

// One line of --figures: the record's kind, then its fields as NAME=VALUE, all separated by tabs,
// on the standard error stream where the sentences would go.
class Record {
public:
    explicit Record(const char* kind) : line(kind) {}

    Record& Text(const char* name, const std::string& value)
    {
        line += std::string("\t") + name + "=" + value;
        return *this;
    }
    Record& Count(const char* name, long long value) { return Text(name, std::to_string(value)); }
    Record& Number(const char* name, double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", value);
        return Text(name, text);
    }
    void Print() const { std::fprintf(stderr, "%s\n", line.c_str()); }

private:
    std::string line;
};

// What the steps took, and the share of the pairs that the kernel of the parallel pass left to
// libm.
void ReportSteps(const BenchOptions& options, const Timings& timings, int bodies,
                 long long fallbacks)
{
    const double ms = Milliseconds(timings.stepping);
    const double toLibm = timings.pairs > 0 ? fallbacks / timings.pairs : 0.0;
    if (options.figures) {
        Record record("steps");
        record.Count("steps", timings.steps)
            .Count("bodies", bodies)
            .Text("pass", PassKind(options));
        if (Parallel(options)) record.Text("kernel", NameOf(KernelOf(options)));
        record.Count("threads", options.reference ? 1 : *options.threads);
        record.Number("ms", ms).Count("pairs", static_cast<long long>(timings.pairs));
        if (Parallel(options)) record.Number("libm", toLibm);
        record.Print();
        return;
    }
    std::fprintf(stderr,
                 "drovna-bench: %s from %d bodies (%s): %.3f ms, %.4g steps/s, %.4g pairs/s",
                 Counted(timings.steps, "step").c_str(), bodies, PassName(options).c_str(), ms,
                 timings.steps * 1000 / ms, timings.pairs * 1000 / ms);
    if (Parallel(options)) std::fprintf(stderr, ", %.3g of them to libm", toLibm);
    std::fprintf(stderr, "\n");
}

void ReportFrames(const BenchOptions& options, const Timings& timings)
{
    const double ms = Milliseconds(timings.drawing);
    const char* cache = options.uncached ? "uncached" : "cached";
    if (options.figures)
        Record("frames")
            .Count("frames", timings.frames)
            .Text("cache", cache)
            .Number("ms", ms)
            .Print();
    else
        std::fprintf(stderr, "drovna-bench: %s (%s): %.3f ms, %.4g ms/frame\n",
                     Counted(timings.frames, "frame").c_str(), cache, ms, ms / timings.frames);
}

void Report(const BenchOptions& options, const Timings& timings, int bodies, long long fallbacks)
{
    if (timings.steps > 0) ReportSteps(options, timings, bodies, fallbacks);
    if (timings.frames > 0) ReportFrames(options, timings);
}

void Run(const BenchOptions& options, const std::vector<BODY>& bodies)
{
    SDL_Init(SDL_INIT_VIDEO);
    // SDL turns SIGINT and SIGTERM into a quit event, which nothing here reads: Ctrl-C and kill
    // are to end the bench at once, as they end any command.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    Display.Initialize(VK_HERE, SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, 0));
    SetUpView();
    System.Load(&Display, &Camera);
    System.SetParallelism(*options.threads);
    System.SetKernel(KernelOf(options));
    System.SetCaching(!options.uncached);
    for (const BODY& body : bodies) System.Add(body.x, body.y, body.vx, body.vy, body.mass);
    Timings timings;
    for (int step = 1; step <= options.steps; ++step) {
        Step(System.Usage(), timings, [&] {
            if (options.reference)
                System.CalculateReference();
            else
                System.Calculate();
        });
        if (options.checkFinite) RequireFinite(System, step);
        if (options.draw) Frame(timings);
    }
    for (int frame = 0; frame < options.frames; ++frame) Frame(timings);
    Print(System);
    Report(options, timings, static_cast<int>(bodies.size()), System.GetPairPass().Fallbacks());
    Display.Quit(VK_HERE);
    SDL_Quit();
}

// For every kernel the processor runs.
void ReportFloors(bool figures)
{
    for (const PAIRKERNEL kernel : Kernels) {
        if (!Supported(kernel)) continue;
        const FLOORS floors = FloorsOf(kernel);
        if (figures)
            Record("floors")
                .Text("kernel", NameOf(kernel))
                .Number("divisions", floors.divisions)
                .Number("additions", floors.additions)
                .Print();
        else
            std::fprintf(stderr,
                         "drovna-bench: %s kernel: square roots and divisions %.3g ns per pair, "
                         "ordered additions %.3g ns per pair\n",
                         NameOf(kernel), floors.divisions, floors.additions);
    }
}

void RunAlgebraic(const BenchOptions& options, const std::vector<BODY>& bodies)
{
    ALGEBRAIC system(bodies);
    THREADPOOL threads(*options.threads);
    Timings timings;
    for (int step = 1; step <= options.steps; ++step)
        Step(bodies.size(), timings, [&] { system.Step(threads); });
    for (const BODY& body : system.Bodies()) std::printf("%s\n", Line(body).c_str());
    Report(options, timings, static_cast<int>(bodies.size()), 0);
}

}  // namespace

int main(int argc, char** argv)
{
    // Bodies are read, checked and printed with subnormal numbers as they are, as the step
    // computes them, whatever mode a library loaded into the process has set.
    const FLOATMODE standard;
    BenchOptions options;
    std::vector<BODY> bodies;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (options.floors) {
            ReportFloors(options.figures);
            return 0;
        }
        bodies = options.random ? RandomScenario(*options.random, options.seed, options.layout)
                                : ReadScenario(std::cin);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "drovna-bench: %s\n", error.what());
        return 2;
    }
    if (!options.threads) options.threads = THREADPOOL::Cores();
    if (options.kernel && !Supported(*options.kernel)) {
        std::fprintf(stderr, "drovna-bench: --kernel %s needs a processor with %s\n",
                     NameOf(*options.kernel), RequirementOf(*options.kernel));
        return 2;
    }
    if (!options.root.empty() && chdir(options.root.c_str()) != 0) {
        std::fprintf(stderr, "drovna-bench: --root: cannot change to '%s'\n", options.root.c_str());
        return 2;
    }
    if (options.algebraic) {
        RunAlgebraic(options, bodies);
        return 0;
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
