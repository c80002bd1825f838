// The law through the straightforward pair pass, on plain values: pulls, merges and who
// survives them.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "passes.h"

namespace {

TEST(PairPass, TwoLightBodiesPullEachOtherCloser)
{
    const struct {
        float x, y;
    } seconds[] = {{2, 0}, {0, 2}, {0, -2}, {1.2f, 1.6f}};
    for (const auto& second : seconds) {
        SCOPED_TRACE(testing::Message() << second.x << ", " << second.y);
        PAIRBODIES bodies = PassBodies({{0, 0, 0, 0, 1}, {second.x, second.y, 0, 0, 1}});
        PAIRPASS::Reference(bodies);
        ASSERT_EQ(bodies.Count(), 2);
        // Each gains about 0.0014826 toward the other.
        const double gained = Pull / 4;
        const double ux = second.x / 2;
        const double uy = second.y / 2;
        ExpectBody(bodies.Get(0), {0, 0, float(gained * ux), float(gained * uy), 1}, 1e-7);
        ExpectBody(bodies.Get(1), {second.x, second.y, float(-gained * ux), float(-gained * uy), 1},
                   1e-7);
    }
}

TEST(PairPass, LeavesEachMergeScenariosSurvivors)
{
    for (const MergeScenario& scenario : MergeScenarios()) {
        SCOPED_TRACE(scenario.name);
        PAIRBODIES bodies = PassBodies(scenario.bodies);
        PAIRPASS::Reference(bodies);
        ASSERT_EQ(bodies.Count(), static_cast<int>(scenario.survivors.size()));
        for (int k = 0; k < bodies.Count(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(bodies.Origin(k), scenario.survivors[k].origin);
            ExpectBody(bodies.Get(k), scenario.survivors[k].body, scenario.within);
        }
    }
}

// The product of the two masses and the mass scale is beyond the largest float from about
// 1.3e5 each; it is held there, and the pull stays finite.
TEST(PairPass, PullBetweenVeryHeavyBodiesStaysFinite)
{
    PAIRBODIES bodies = PassBodies({{0, 0, 0, 0, 2e5f}, {100, 0, 0, 0, 2e5f}});
    PAIRPASS::Reference(bodies);
    ASSERT_EQ(bodies.Count(), 2);
    const double pull = 6.67259e-13 * FLT_MAX / std::pow(100 * 1495980000.0, 2) / 2e5;
    EXPECT_NEAR(bodies.Get(0).vx, pull, pull * 1e-6);
    EXPECT_FLOAT_EQ(bodies.Get(1).vx, -bodies.Get(0).vx);
    EXPECT_TRUE(std::isfinite(bodies.Get(0).vy));
    EXPECT_TRUE(std::isfinite(bodies.Get(1).vy));
}

}  // namespace
