// The parallel pair pass against the straightforward one, bit for bit, with every kernel and
// number of threads, over steps in which the bodies move and merge.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "draws.h"
#include "passes.h"

namespace {

// Bodies at rest in a square of this side, with the number keys' masses: they touch in bunches.
std::vector<BODY> Crowd(int count, float side, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<BODY> bodies;
    for (int i = 0; i < count; ++i)
        bodies.push_back({DrawFloat(random, 0, side), DrawFloat(random, 0, side),
                          DrawFloat(random, -0.5f, 0.5f), DrawFloat(random, -0.5f, 0.5f),
                          static_cast<float>(1 << DrawInt(random, 0, 9))});
    return bodies;
}

// Bodies of mixed masses 10 world units apart on a grid from (x, y): none touches another.
std::vector<BODY> Sparse(int columns, int rows, float x = 0, float y = 0)
{
    std::vector<BODY> bodies;
    for (int i = 0; i < columns * rows; ++i)
        bodies.push_back({x + 10.0f * (i % columns), y + 10.0f * (i / columns), 0, 0,
                          static_cast<float>(1 << (i % 10))});
    return bodies;
}

std::vector<BODY> With(std::vector<BODY> bodies, const std::vector<BODY>& more)
{
    bodies.insert(bodies.end(), more.begin(), more.end());
    return bodies;
}

// A body of mass 512 and bodies of mass 1 in a ring about it, the first of them within its
// contact distance and each of the others just beyond it until the first has absorbed the ones
// before: its turn absorbs them one after another. The light ones stand apart from each other.
std::vector<BODY> Ring(int count)
{
    const auto contact = [](double mass) { return (std::sqrt(std::sqrt(mass)) + 1) / 2; };
    std::vector<BODY> bodies = {{0, 0, 0, 0, 512}};
    for (int i = 1; i < count; ++i) {
        const double distance = (contact(510.0 + i) + contact(511.0 + i)) / 2;
        const double angle = 2 * 3.14159265358979 * i / (count - 1);
        bodies.push_back({static_cast<float>(distance * std::cos(angle)),
                          static_cast<float>(distance * std::sin(angle)), 0, 0, 1});
    }
    return bodies;
}

// `each` bodies of mass 1 on every one of `points` points 100 apart: every pair on a point
// touches.
std::vector<BODY> Heaps(int points, int each)
{
    std::vector<BODY> bodies;
    for (int i = 0; i < points * each; ++i)
        bodies.push_back({100.0f * (i % points), 0, 0.01f * i, 0, 1});
    return bodies;
}

struct Scenario {
    std::string name;
    std::vector<BODY> bodies;
    // The bodies left after the first step, and where it is pinned after the last, by the
    // straightforward pass.
    int afterFirst;
    std::optional<int> afterLast;
};

constexpr int Steps = 4;

// Each merge scenario alone, behind four bodies and before them: its merges in the first turns,
// in later ones, and with turns after them.
std::vector<Scenario> Scenarios()
{
    std::vector<Scenario> scenarios = {
        {"one body", {{3, 4, 0.5f, 0, 4}}, 1, 1},
        {"sparse", Sparse(7, 6), 42, 42},
        {"crowded", Crowd(60, 12, 1), 5, 2},
        // The first body absorbs the last; the others are pulled by the grown body.
        {"the first and the last merge",
         With({{0, 0, 0, 0, 16}}, With(Sparse(3, 3, 50, 50), {{-1.4f, 0, 0, 0, 1}})), 10, 10},
        // Body 3 of 4 absorbs the last.
        {"a middle body and the last merge",
         {{-40, 0, 0, 0, 1},
          {40, 0, 0, 0, 2},
          {0, 40, 0, 0, 4},
          {0, 0, 0, 0, 16},
          {0, 1.4f, 0, 0, 1}},
         4,
         4},
        // A bunch merges at once; two bodies fly into what it became in later steps.
        {"bodies fly into a merged bunch later",
         With(Crowd(8, 0.1f, 2), {{9, 0, -3, 0, 8}, {-11, 0, 3, 0, 2}}), 3, 1},
        // The heavy body grows into the next light one, and the next, around the ring.
        {"a body grows into one body after another", With(Sparse(4, 3, 50, 50), Ring(12)), 13,
         std::nullopt},
        // A body of mass 10^6 reaches far beyond the light bodies' contact distances.
        {"a heavy body among light ones",
         With(Sparse(8, 8), {{35 + 15, 35, 0, 0, 1e6f}, {-300, -300, 0, 0, 1e6f}}), 60,
         std::nullopt},
        // Points far beyond every other, two of them the same, and at infinity; masses beyond
        // the floats and of no number; points of no number.
        {"bodies beyond every other",
         With(Sparse(3, 3), {{1e35f, 1e35f, 0, 0, 4},
                             {1e35f, 1e35f, 0, 0, 8},
                             {-1e30f, 7, 0, 0, 2},
                             {INFINITY, 0, 0, 0, 1},
                             {0, -INFINITY, 0, 0, 1},
                             {NAN, 3, 0, 0, 1},
                             {200, 200, 0, 0, NAN},
                             {300, 300, 0, 0, -2}}),
         16, std::nullopt},
        {"a body of a mass beyond the floats", With(Sparse(3, 3), {{-60, -60, 0, 0, INFINITY}}), 1,
         std::nullopt},
        // Two masses whose sum leaves the floats: the merged body reaches a point at infinity.
        {"a merge beyond the floats reaches a point at infinity",
         {{0, 0, 0, 0, 3e38f}, {1, 0, 0, 0, 3e38f}, {INFINITY, 0, 0, 0, 1}},
         1,
         std::nullopt},
        // More pairs touch than the search lists: the pass finds the merges in its turns.
        {"heaps of bodies on a few points", Heaps(3, 80), 3, 3},
    };
    const std::vector<BODY> four = Sparse(2, 2, 50, 50);
    for (const MergeScenario& merges : MergeScenarios()) {
        const int left = static_cast<int>(merges.survivors.size());
        scenarios.push_back({merges.name, merges.bodies, left, std::nullopt});
        scenarios.push_back({merges.name + ", behind four bodies", With(four, merges.bodies),
                             left + 4, std::nullopt});
        scenarios.push_back({merges.name + ", before four bodies", With(merges.bodies, four),
                             left + 4, std::nullopt});
    }
    return scenarios;
}

// The bodies of the next step: the pass's survivors moved by their velocities, as every star's
// own step moves it.
PAIRBODIES Moved(const PAIRBODIES& bodies)
{
    std::vector<BODY> moved;
    for (int k = 0; k < bodies.Count(); ++k) {
        BODY body = bodies.Get(k);
        body.x += body.vx;
        body.y += body.vy;
        moved.push_back(body);
    }
    return PassBodies(moved);
}

// What each step of the variant leaves, to the bit, and the bodies left after each.
struct Record {
    std::vector<std::vector<std::uint32_t>> bits;
    std::vector<int> left;
};

Record Stepped(const std::vector<BODY>& start, const PassVariant& variant, int steps)
{
    PAIRPASS pass;
    Configure(pass, variant);
    PAIRBODIES bodies = PassBodies(start);
    Record stepped;
    for (int step = 0; step < steps; ++step) {
        if (step > 0) bodies = Moved(bodies);
        Run(pass, variant, bodies);
        stepped.bits.push_back(Bits(bodies));
        stepped.left.push_back(bodies.Count());
    }
    return stepped;
}

TEST(ParallelPass, GivesTheStraightforwardPassesBitsStepByStep)
{
    const std::vector<PassVariant> variants = PassVariants();
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        const Record expected = Stepped(scenario.bodies, variants.front(), Steps);
        EXPECT_EQ(expected.left.front(), scenario.afterFirst);
        if (scenario.afterLast) {
            EXPECT_EQ(expected.left.back(), *scenario.afterLast);
        }
        for (const PassVariant& variant : variants) {
            SCOPED_TRACE(variant.name);
            const Record stepped = Stepped(scenario.bodies, variant, Steps);
            for (int step = 0; step < Steps; ++step)
                ASSERT_EQ(stepped.bits[step], expected.bits[step]) << "step " << step + 1;
        }
    }
}

// Large enough for the default task size to share turns out among the threads, crowded enough
// for merges in every step.
TEST(ParallelPass, GivesTheStraightforwardPassesBitsForAManyBodiedCrowd)
{
    const std::vector<BODY> bodies = Crowd(400, 150, 3);
    const Record expected = Stepped(bodies, PassVariants().front(), Steps);
    for (int step = 0; step < Steps; ++step)
        EXPECT_LT(expected.left[step], step == 0 ? 400 : expected.left[step - 1]);
    for (const PAIRKERNEL kernel : RunnableKernels()) {
        SCOPED_TRACE(KernelName(kernel));
        const Record stepped =
            Stepped(bodies, {"", false, kernel, 8, PAIRPASS::DefaultPairsPerTask}, Steps);
        for (int step = 0; step < Steps; ++step)
            ASSERT_EQ(stepped.bits[step], expected.bits[step]) << "step " << step + 1;
    }
}

}  // namespace
