#ifndef BENCH_OPTIONS_H
#define BENCH_OPTIONS_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pairs/pairkernel.h"

// Where the random bodies stand.
enum class Layout {
    // One in each cell of a square grid of 64 world units centred on the screen.
    Grid,
    // One in each cell of a grid that fills the screen.
    Screen,
    // Anywhere in a small square centred on the screen: a crowd that merges from the first step.
    Crowd,
};

// What the command line asks the bench for.
struct BenchOptions {
    // Body-system steps to run.
    int steps = 1;
    // This many bodies at rest, made up from the seed, instead of a scenario on standard input.
    std::optional<int> random;
    std::uint64_t seed = 0;
    Layout layout = Layout::Grid;
    // The directory to run in, where the star image is found as data/star.png; empty: the
    // working directory.
    std::string root;
    // The straightforward pair pass instead of the parallel one.
    bool reference = false;
    // How the parallel pass evaluates its pulls; none: the processor's best kernel.
    std::optional<PAIRKERNEL> kernel;
    // The bench's own step with pulls by dx / r^3, for comparing speeds: not the sandbox's bodies.
    bool algebraic = false;
    // Threads of the parallel pair pass, the main one included; none: every core.
    std::optional<int> threads;
    // A frame drawn after every step.
    bool draw = false;
    // Frames drawn after the steps, without stepping.
    int frames = 0;
    // Every star transformed anew whenever it is drawn.
    bool uncached = false;
    // Stop at the first step after which a body holds a value that is not finite.
    bool checkFinite = false;
    // Measure what bounds each kernel's time per pair from below, and nothing else.
    bool floors = false;
    // The timings as records of named fields, for programs to read, instead of sentences.
    bool figures = false;
    // Print the usage and do nothing else.
    bool help = false;
};

// What --help prints.
extern const char* const Usage;

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name.
BenchOptions ParseOptions(const std::vector<std::string>& arguments);

#endif
