#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sim/object.h"
#include "simtest.h"

namespace {

// Every value a body holds, as the bits of its floats.
std::vector<std::uint32_t> Bits(const OBJECTSYSTEM& system)
{
    std::vector<std::uint32_t> bits;
    for (const OBJECT& body : system.GetObjects()) {
        float values[7];
        body.GetPosition(values[0], values[1]);
        body.GetVelocity(values[2], values[3]);
        values[4] = body.GetMass();
        body.GetTPosition(values[5], values[6]);
        for (const float value : values) {
            std::uint32_t word;
            std::memcpy(&word, &value, sizeof word);
            bits.push_back(word);
        }
    }
    return bits;
}

// Bodies at rest in a square of this side, with the number keys' masses: they touch in bunches.
std::vector<Body> Crowd(int count, float side, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(0, side);
    std::uniform_real_distribution<float> speed(-0.5f, 0.5f);
    std::uniform_int_distribution<int> power(0, 9);
    std::vector<Body> bodies;
    for (int i = 0; i < count; ++i)
        bodies.push_back({place(random), place(random), speed(random), speed(random),
                          static_cast<float>(1 << power(random))});
    return bodies;
}

// Bodies of mixed masses 10 world units apart on a grid from (x, y): none touches another.
std::vector<Body> Sparse(int columns, int rows, float x = 0, float y = 0)
{
    std::vector<Body> bodies;
    for (int i = 0; i < columns * rows; ++i)
        bodies.push_back({x + 10.0f * (i % columns), y + 10.0f * (i / columns), 0, 0,
                          static_cast<float>(1 << (i % 10))});
    return bodies;
}

std::vector<Body> With(std::vector<Body> bodies, const std::vector<Body>& more)
{
    bodies.insert(bodies.end(), more.begin(), more.end());
    return bodies;
}

struct Scenario {
    std::string name;
    std::vector<Body> bodies;
    // The bodies left after the first step and after the last, by the straightforward pass.
    int afterFirst;
    int afterLast;
};

constexpr int Steps = 4;

std::vector<Scenario> Scenarios()
{
    return {
        {"one body", {{3, 4, 0.5f, 0, 4}}, 1, 1},
        {"two bodies apart", {{0, 0, 0, 0, 1}, {2, 0, 0, 0, 1}}, 2, 2},
        {"two bodies touching", {{0, 0, 1, 0, 16}, {1.4f, 0, 0, 17, 1}}, 1, 1},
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
        // The first absorbs the second and, grown, the third, which it did not touch before.
        {"a grown body absorbs again",
         With({{0, 0, 0, 0, 16}, {1.4f, 0, 0, 0, 1}, {-1.51f, 0, 0, 0, 1}}, Sparse(2, 1, 50, 50)),
         3, 3},
        // The first passes the second by, grows into it by absorbing the third, and in the
        // second's turn the second absorbs the first, which stands before it.
        {"a later body absorbs a grown one",
         With(Sparse(2, 2), {{100, 0, 0, 0, 16}, {101.6f, 0, 0, 0, 1}, {98.1f, 0, 0, 0, 16}}), 5,
         5},
        // A bunch merges at once; two bodies fly into what it became in later steps.
        {"bodies fly into a merged bunch later",
         With(Crowd(8, 0.1f, 2), {{9, 0, -3, 0, 8}, {-11, 0, 3, 0, 2}}), 3, 1},
    };
}

struct Threads {
    int count;
    int pairsPerTask;
};

// One pair per task shares out every turn of even the smallest system; the default task size
// shares out only larger ones.
const Threads ThreadCounts[] = {
    {1, 1}, {2, 1}, {3, 1}, {8, 1}, {8, OBJECTSYSTEM::DefaultPairsPerTask}};

class ParallelTest : public SystemTest {
protected:
    OBJECTSYSTEM& Loaded(const std::vector<Body>& bodies)
    {
        OBJECTSYSTEM& loaded = LastingSystem();
        loaded.Load(&context, &camera);
        for (const Body& body : bodies) loaded.Add(body.x, body.y, body.vx, body.vy, body.mass);
        return loaded;
    }
};

TEST_F(ParallelTest, GivesTheStraightforwardPassesBitsStepByStep)
{
    for (const Scenario& scenario : Scenarios()) {
        OBJECTSYSTEM& reference = Loaded(scenario.bodies);
        std::vector<std::vector<std::uint32_t>> expected;
        std::vector<int> left;
        for (int step = 0; step < Steps; ++step) {
            reference.CalculateReference();
            expected.push_back(Bits(reference));
            left.push_back(reference.Usage());
        }
        SCOPED_TRACE(scenario.name);
        EXPECT_EQ(left.front(), scenario.afterFirst);
        EXPECT_EQ(left.back(), scenario.afterLast);

        for (const PAIRKERNEL kernel : RunnableKernels()) {
            for (const Threads& threads : ThreadCounts) {
                SCOPED_TRACE(testing::Message()
                             << KernelName(kernel) << ", " << threads.count << " threads, "
                             << threads.pairsPerTask << " pairs per task");
                OBJECTSYSTEM& parallel = Loaded(scenario.bodies);
                parallel.SetParallelism(threads.count, threads.pairsPerTask);
                parallel.SetKernel(kernel);
                for (int step = 0; step < Steps; ++step) {
                    parallel.Calculate();
                    ASSERT_EQ(Bits(parallel), expected[step]) << "step " << step + 1;
                }
            }
        }
    }
}

// Large enough for the default task size to share turns out among the threads, crowded enough
// for merges in every step.
TEST_F(ParallelTest, GivesTheStraightforwardPassesBitsForAManyBodiedCrowd)
{
    const std::vector<Body> bodies = Crowd(400, 150, 3);
    for (const PAIRKERNEL kernel : RunnableKernels()) {
        SCOPED_TRACE(KernelName(kernel));
        OBJECTSYSTEM& reference = Loaded(bodies);
        OBJECTSYSTEM& parallel = Loaded(bodies);
        parallel.SetParallelism(8);
        parallel.SetKernel(kernel);
        int merged = 0;
        for (int step = 0; step < Steps; ++step) {
            const int before = reference.Usage();
            reference.CalculateReference();
            parallel.Calculate();
            ASSERT_EQ(Bits(parallel), Bits(reference)) << "step " << step + 1;
            merged += before > reference.Usage();
        }
        EXPECT_EQ(merged, Steps);
    }
}

}  // namespace
