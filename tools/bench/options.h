#ifndef BENCH_OPTIONS_H
#define BENCH_OPTIONS_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What the command line asks the bench for.
struct BenchOptions {
    // Body-system steps to run.
    int steps = 1;
    // This many bodies at rest, made up from the seed, instead of a scenario on standard input.
    std::optional<int> random;
    std::uint64_t seed = 0;
    // The directory to run in, where the star image is found as data/star.png; empty: the
    // working directory.
    std::string root;
    // Stop at the first step after which a body holds a value that is not finite.
    bool checkFinite = false;
};

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name.
BenchOptions ParseOptions(const std::vector<std::string>& arguments);

#endif
