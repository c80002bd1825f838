#ifndef BENCH_SCENARIO_H
#define BENCH_SCENARIO_H

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <vector>

#include "options.h"
#include "pairs/pair.h"

// A scenario line that cannot be used; the message names the line.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One body per line, "x y vx vy mass": a point (a world point, as the bench's view maps screen to
// world one to one), a velocity in world units per step and a mass. Blank lines and lines
// starting with # are skipped.
std::vector<BODY> ReadScenario(std::istream& in);

// Bodies at rest with the number keys' masses, one in each cell of the layout's grid, or
// anywhere in the crowd's square. The same seed and layout give the same bodies.
std::vector<BODY> RandomScenario(int count, std::uint64_t seed, Layout layout);

#endif
