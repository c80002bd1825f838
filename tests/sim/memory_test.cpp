// The body system when memory runs out: a star is added with the memory for stepping it or not
// at all, so that a step allocates nothing but the pair pass's threads, which it can do without.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "failingnew.h"
#include "simtest.h"

namespace {

// Every call of the body system's into the library hands it the call site's file, "sim/object.cpp",
// as a string made for the call. A standard library whose strings hold fewer characters without
// memory of their own (10 with libc++ on 32-bit processors, as in WebAssembly; libstdc++'s hold
// 15) makes every such string on the heap, in a step too, where the pair pass needs none.
bool CallSitesTakeMemory()
{
    return std::string().capacity() < std::string("sim/object.cpp").size();
}

constexpr const char* StepsAllocate =
    "every call of the body system into the library makes its file's name on the heap with this "
    "standard library, whose strings hold too few characters without memory of their own";

class BodyArray : public SystemTest {
protected:
    // The stars, 0.9 world units apart in pairs, so that each pair merges in the first step, and
    // the pairs 5 apart.
    void AddPairs(int pairs)
    {
        for (int i = 0; i < pairs; ++i) {
            Add({5.0f * i, 0, 0, 0, 1});
            Add({5.0f * i + 0.9f, 0, 0, 0, 2});
        }
    }

    // Whether the step made an allocation.
    bool StepAllocates()
    {
        failingnew::FailAfter(0);
        try {
            system->Calculate();
        } catch (const std::bad_alloc&) {
        }
        failingnew::Off();
        return failingnew::Failed();
    }

    // Every body's values, to the bit.
    std::vector<std::uint32_t> BodyBits() const
    {
        std::vector<std::uint32_t> bits;
        for (const OBJECT& object : system->GetObjects()) {
            const BODY body = object.GetBody();
            for (const float value : {body.x, body.y, body.vx, body.vy, body.mass})
                bits.push_back(Bits(value));
        }
        return bits;
    }
};

// The star is not added, and the system goes on with the stars it has.
TEST_F(BodyArray, AStarWithoutRoomToGrowIsNotAdded)
{
    Add({10, 20, 0.5f, 0, 4});
    failingnew::FailAfter(0);
    system->Add(100, 200, 1, 0, 8);
    failingnew::Off();
    ASSERT_TRUE(failingnew::Failed()) << "the array grew without allocating";
    ASSERT_EQ(system->Usage(), 1);
    ASSERT_EQ(system->GetObjects().size(), 1u);
    const BODY kept = At(0);
    EXPECT_EQ(kept.x, 10);
    EXPECT_EQ(kept.mass, 4);

    system->Calculate();
    system->Draw();
    EXPECT_EQ(At(0).x, 10.5f);
    Add({100, 200, 1, 0, 8});
    EXPECT_EQ(system->Usage(), 2);
}

// Every count of stars up to 70 is stepped right after its last star came: the pair pass's
// arrays fill up and grow at several of them on the way, always within Add.
TEST_F(BodyArray, AStepAllocatesNothingAfterEveryAdd)
{
    if (CallSitesTakeMemory()) GTEST_SKIP() << StepsAllocate;
    system->SetParallelism(1);
    for (int stars = 1; stars <= 70; ++stars) {
        Add({10.0f * stars, 0, 0, 0, 1});
        ASSERT_FALSE(StepAllocates()) << "with " << stars << " stars";
    }
}

// With 64 stars added one at a time, the pair pass's arrays and the body array are all full:
// the next star needs memory for each. Whichever allocation fails, the star is not added, and
// the step after it, of the stars there are, allocates nothing.
TEST_F(BodyArray, AStarIsAddedWithTheMemoryToStepItOrNotAtAll)
{
    if (CallSitesTakeMemory()) GTEST_SKIP() << StepsAllocate;
    for (long count = 0;; ++count) {
        Reload();
        system->SetParallelism(1);
        for (int i = 0; i < 64; ++i) Add({10.0f * i, 0, 0, 0, 1});
        failingnew::FailAfter(count);
        Add({1000, 0, 0, 0, 1});
        failingnew::Off();
        const bool failed = failingnew::Failed();
        SCOPED_TRACE(failed ? "allocation " + std::to_string(count) + " failed" : "none failed");
        EXPECT_EQ(system->Usage(), failed ? 64 : 65);
        EXPECT_FALSE(StepAllocates());
        if (!failed) {
            EXPECT_GT(count, 0) << "the star was added without memory";
            return;
        }
    }
}

// The first step that shares its turns out starts the pass's threads. Whichever allocation for
// them fails, the step runs on the threads that started, or on the calling one, and gives the
// straightforward pass's bits.
TEST_F(BodyArray, AStepWhoseThreadsCannotStartGivesTheSameBits)
{
    if (CallSitesTakeMemory()) GTEST_SKIP() << StepsAllocate;
    AddPairs(20);
    system->CalculateReference();
    const std::vector<std::uint32_t> reference = BodyBits();
    for (long count = 0;; ++count) {
        Reload();
        system->SetParallelism(4, 1);
        AddPairs(20);
        failingnew::FailAfter(count);
        system->Calculate();
        failingnew::Off();
        const bool failed = failingnew::Failed();
        SCOPED_TRACE(failed ? "allocation " + std::to_string(count) + " failed" : "none failed");
        EXPECT_EQ(BodyBits(), reference);
        if (!failed) {
            EXPECT_GT(count, 0) << "the threads started without memory";
            return;
        }
    }
}

}  // namespace
