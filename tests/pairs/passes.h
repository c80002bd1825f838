#ifndef PASSES_H
#define PASSES_H

// What the tests of the pair pass share: the ways to run it, the bodies it runs on, and the
// scenarios of merges with what the pass leaves of them. Nothing here needs a screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pairs/pair.h"
#include "pairs/pairkernel.h"
#include "pairs/pairpass.h"

// One step's velocity change of a body pulled by a body of mass m at world distance r is about
// this times m / r^2.
constexpr double Pull = 0.0059303;

// Every pair kernel this processor runs, and its name. The tests of a kernel that the processor
// lacks are skipped, with the reason that Unrunnable gives, in KernelOnHardPairs alone.
std::vector<PAIRKERNEL> RunnableKernels();
std::string KernelName(PAIRKERNEL kernel);
std::string Unrunnable(PAIRKERNEL kernel);

// A way to run the pair pass: the straightforward one, or the parallel one with a kernel on a
// number of threads, each of which takes on this many pairs at least.
struct PassVariant {
    std::string name;
    bool reference;
    PAIRKERNEL kernel;
    int threads;
    int pairsPerTask;
};

// The straightforward pass first, then every kernel this processor runs on 1, 2, 3 and 8
// threads, with one pair per task, which shares out every turn of even the smallest system, and
// with the default task size, which shares out only larger ones.
std::vector<PassVariant> PassVariants();

// Sets a pass, or a body system, to run as the variant says.
template <typename Pass>
void Configure(Pass& pass, const PassVariant& variant)
{
    if (variant.reference) return;
    pass.SetParallelism(variant.threads, variant.pairsPerTask);
    pass.SetKernel(variant.kernel);
}

// One pair pass as the variant says, with a pass configured for it.
void Run(PAIRPASS& pass, const PassVariant& variant, PAIRBODIES& bodies);

// The bits of a float, with every NaN as one: == takes -0 for 0 and a NaN for nothing. IEEE 754
// fixes neither the sign nor the payload of the NaN an operation makes of a NaN or of infinities,
// and a compiler may order an addition's operands either way (GCC 14 makes the straightforward
// turn's NaN velocity of a body beyond the floats negative where the kernels' is positive).
std::uint32_t Bits(float value);

// The bodies for a pair pass, each at its index in the list.
PAIRBODIES PassBodies(const std::vector<BODY>& bodies);
// Each body of a pass, to the bit: its origin, position, velocity and mass.
std::vector<std::uint32_t> Bits(const PAIRBODIES& bodies);

// The body's position and velocity within `within` of those expected, and its mass exactly.
void ExpectBody(const BODY& body, const BODY& expected, double within);

// What a pair pass leaves of a body: its index before the pass, and its values after.
struct Survivor {
    int origin;
    BODY body;
};

// Bodies that touch, or for a start do not, and what the first pair pass leaves of them.
struct MergeScenario {
    std::string name;
    std::vector<BODY> bodies;
    std::vector<Survivor> survivors;
    // How far the survivors' velocities may be from those given: 0 where the merges' arithmetic
    // gives them exactly; where pulls come in, Pull is only about right.
    double within;
};

const std::vector<MergeScenario>& MergeScenarios();

#endif
