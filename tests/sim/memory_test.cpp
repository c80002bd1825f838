// The body array when memory runs out as it grows.

#include <gtest/gtest.h>

#include "failingnew.h"
#include "simtest.h"

namespace {

using BodyArray = SystemTest;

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

}  // namespace
