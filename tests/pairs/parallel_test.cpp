// The parallel pair pass against the straightforward one, bit for bit, with every kernel and
// number of threads, over steps in which the bodies move and merge.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "passes.h"

namespace {

// Bodies at rest in a square of this side, with the number keys' masses: they touch in bunches.
std::vector<BODY> Crowd(int count, float side, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(0, side);
    std::uniform_real_distribution<float> speed(-0.5f, 0.5f);
    std::uniform_int_distribution<int> power(0, 9);
    std::vector<BODY> bodies;
    for (int i = 0; i < count; ++i)
        bodies.push_back({place(random), place(random), speed(random), speed(random),
                          static_cast<float>(1 << power(random))});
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
