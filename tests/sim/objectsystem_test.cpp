#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "expect_error.h"
#include "sim/object.h"
#include "simtest.h"

namespace {

// One step's velocity change of a body pulled by a body of mass m at world distance r is about
// this times m / r^2.
constexpr double Pull = 0.0059303;

TEST_F(SystemTest, TwoLightBodiesPullEachOtherCloser)
{
    const struct {
        float x, y;
    } seconds[] = {{2, 0}, {0, 2}, {0, -2}, {1.2f, 1.6f}};
    for (const auto& second : seconds) {
        SCOPED_TRACE(testing::Message() << second.x << ", " << second.y);
        Reload();
        Add({0, 0, 0, 0, 1});
        Add({second.x, second.y, 0, 0, 1});
        system->Calculate();
        ASSERT_EQ(system->Usage(), 2);
        // Each moves about 0.0014826 toward the other.
        const double moved = Pull / 4;
        const double ux = second.x / 2;
        const double uy = second.y / 2;
        EXPECT_NEAR(At(0).x, moved * ux, 1e-7);
        EXPECT_NEAR(At(0).y, moved * uy, 1e-7);
        EXPECT_NEAR(At(1).x, second.x - moved * ux, 1e-7);
        EXPECT_NEAR(At(1).y, second.y - moved * uy, 1e-7);
        EXPECT_NEAR(At(0).vx, moved * ux, 1e-7);
        EXPECT_NEAR(At(1).vy, -moved * uy, 1e-7);
    }
}

TEST_F(SystemTest, TouchingBodiesMergeIntoTheEarlierWithTheirMomentum)
{
    Add({0, 0, 1, 0, 16});
    Add({1.4f, 0, 0, 17, 1});
    system->Calculate();
    ASSERT_EQ(system->Usage(), 1);
    const Body merged = At(0);
    EXPECT_EQ(merged.mass, 17);
    EXPECT_EQ(merged.vx, 16.0f / 17.0f);
    EXPECT_EQ(merged.vy, 1);
    // At the first body's position, moved by the motion pass of the same step.
    EXPECT_EQ(merged.x, 16.0f / 17.0f);
    EXPECT_EQ(merged.y, 1);
}

TEST_F(SystemTest, AGrownBodyGoesOnAbsorbingInTheSameTurn)
{
    Add({0, 0, 0, 0, 16});
    Add({1.4f, 0, 0, 0, 1});
    Add({-1.51f, 0, 0, 0, 1});
    system->Calculate();
    ASSERT_EQ(system->Usage(), 1);
    EXPECT_EQ(At(0).mass, 18);
    EXPECT_EQ(At(0).x, 0);
    EXPECT_EQ(At(0).y, 0);
    EXPECT_EQ(At(0).vx, 0);
}

TEST_F(SystemTest, ALaterBodyIsPulledByTheMergedBodyOnly)
{
    Add({0, 0, 0, 0, 16});
    Add({10, 0, 0, 0, 1});
    Add({-1.4f, 0, 0, 0, 1});
    system->Calculate();
    ASSERT_EQ(system->Usage(), 2);
    // The first is pulled by the second, then absorbs the third, which shares its momentum out
    // over mass 17.
    EXPECT_NEAR(At(0).vx, Pull / 100 * 16 / 17, 1e-9);
    EXPECT_EQ(At(0).mass, 17);
    // The second is pulled by mass 17 at distance 10 (not by 16 at 10 and 1 at 11.4).
    EXPECT_NEAR(At(1).vx, -Pull * 17 / 100, 1e-7);
    EXPECT_EQ(At(1).mass, 1);
}

TEST_F(SystemTest, ALaterBodySurvivesWhenTheEarlierGrewIntoItBeforeItsTurn)
{
    Add({0, 0, 0, 0, 16});
    Add({1.6f, 0, 0, 0, 1});
    Add({-1.9f, 0, 0, 0, 16});
    system->Calculate();
    // The first passes the second by (1 + 0.5 < 1.6), absorbs the third and reaches radius
    // about 1.19; in its own turn the second then touches it and absorbs it.
    ASSERT_EQ(system->Usage(), 1);
    EXPECT_EQ(At(0).mass, 33);
    // At the second's position, moved by the little momentum the first had gathered.
    EXPECT_NEAR(At(0).x, 1.6f, 0.002);
    EXPECT_NEAR(At(0).y, 0, 1e-9);
}

TEST_F(SystemTest, MergesConserveMomentum)
{
    struct Case {
        const char* name;
        std::vector<Body> bodies;
    };
    const Case cases[] = {
        {"equal masses", {{0, 0, 0.5f, -1, 8}, {1, 0, -0.25f, 2, 8}}},
        {"1 against 512", {{0, 0, 3, 1, 1}, {2, 0, -0.01f, 0.02f, 512}}},
        {"head-on", {{0, 0, 2, 0, 64}, {1, 0, -2, 0, 64}}},
        {"three in one step", {{0, 0, 1, 1, 16}, {1.4f, 0, -2, 0.5f, 1}, {-1.51f, 0, 0.25f, 3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        double px = 0, py = 0, mass = 0;
        for (const Body& body : c.bodies) {
            Add(body);
            px += double(body.mass) * body.vx;
            py += double(body.mass) * body.vy;
            mass += body.mass;
        }
        system->Calculate();
        ASSERT_EQ(system->Usage(), 1);
        const Body merged = At(0);
        EXPECT_EQ(merged.mass, mass);
        EXPECT_NEAR(merged.mass * double(merged.vx), px, 1e-5 * (1 + std::abs(px)));
        EXPECT_NEAR(merged.mass * double(merged.vy), py, 1e-5 * (1 + std::abs(py)));
    }
}

TEST_F(SystemTest, UsageCountsTheBodiesLeftAfterMerges)
{
    Add({0, 0, 0, 0, 16});
    Add({1.4f, 0, 0, 0, 1});
    Add({300, 300, 0, 0, 1});
    EXPECT_EQ(system->Usage(), 3);
    system->Calculate();
    EXPECT_EQ(system->Usage(), 2);
}

TEST_F(SystemTest, AddTurnsTheScreenPointIntoAWorldPointAndKeepsTheVelocity)
{
    const struct {
        float zoom, sx, sy, wx, wy;
    } cases[] = {{1, 512, 384, 0, 0}, {2, 612, 384, 50, 0}, {0.5f, 0, 0, -1024, -768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        Reload();
        View(-512, -384, c.zoom);
        system->Add(c.sx, c.sy, 1, 0, 4);
        ASSERT_EQ(system->Usage(), 1);
        EXPECT_EQ(At(0).x, c.wx);
        EXPECT_EQ(At(0).y, c.wy);
        EXPECT_EQ(At(0).vx, 1);
        EXPECT_EQ(At(0).vy, 0);
        EXPECT_EQ(At(0).mass, 4);
    }
}

TEST_F(SystemTest, AtZoomTwoOneWorldUnitPerStepIsTwoPixels)
{
    View(-512, -384, 2);
    system->Add(612, 384, 1, 0, 4);
    float drawn[2];
    for (float& x : drawn) {
        system->Calculate();
        float tx, ty;
        system->GetObjects()[0].GetTPosition(tx, ty);
        x = 2 * tx + 512;
    }
    EXPECT_EQ(At(0).x, 52);
    EXPECT_EQ(drawn[1] - drawn[0], 2);
}

TEST_F(SystemTest, BodiesAreDrawnWhereTheyStandBeforeTheirFirstStepAtTheOrigin)
{
    const Lighting centre = Reference(512, 384);
    View(-512, -384, 1);
    system->Add(100, 100, 0, 0, 625);
    system->Draw();
    EXPECT_EQ(LitPixels(), centre);
    ClearScreen();
    system->Calculate();
    system->Draw();
    const Lighting stepped = LitPixels();
    EXPECT_EQ(stepped, Reference(100, 100));
}

TEST_F(SystemTest, EraseOnAnEmptySystemDoesNothing)
{
    system->Erase(0, 0);
    EXPECT_EQ(system->Usage(), 0);
}

TEST_F(SystemTest, EraseRemovesTheFirstOfEquallyNearBodies)
{
    // Neither has stepped: both are drawn at the world origin.
    Add({-10, 0, 0, 0, 1});
    Add({10, 0, 0, 0, 2});
    Add({30, 0, 0, 0, 4});
    system->Erase(5, 5);
    ASSERT_EQ(system->Usage(), 2);
    EXPECT_EQ(At(0).mass, 2);
    EXPECT_EQ(At(1).mass, 4);
}

TEST_F(SystemTest, EraseMeasuresToTheDrawnPosition)
{
    Add({50, 0, 0, 0, 1});
    system->Calculate();
    // Not yet stepped, so measured at (0, 0) although it stands at (300, 0).
    Add({300, 0, 0, 0, 2});
    system->Erase(10, 0);
    ASSERT_EQ(system->Usage(), 1);
    EXPECT_EQ(At(0).mass, 1);
}

TEST_F(SystemTest, EraseRemovesNothingFromTheLimitOn)
{
    const struct {
        float x;
        int left;
    } cases[] = {{1000000, 1}, {std::nextafter(1000000.0f, 0.0f), 0}, {5e6f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Reload();
        Add({0, 0, 0, 0, 1});
        system->Erase(c.x, 0);
        EXPECT_EQ(system->Usage(), c.left);
    }
}

class LoadTest : public SystemTest {
protected:
    void ExpectLoadError(Velkorn* display, const std::string& message, const std::string& call)
    {
        Add({0, 0, 0, 0, 1});
        ExpectError([&] { system->Load(display, &camera); }, message, "sim/object.cpp",
                    SourceLine("sim/object.cpp", call));
        EXPECT_EQ(system->Usage(), 0);
    }
};

TEST_F(LoadTest, WithoutADisplay)
{
    ExpectLoadError(nullptr, "Target Velkorn not defined", "star.SetVelkorn(VK_HERE");
}

TEST_F(LoadTest, WithADisplayNotRunning)
{
    Velkorn stopped;
    ExpectLoadError(&stopped, "Target Velkorn not running", "star.SetVelkorn(VK_HERE");
}

TEST_F(LoadTest, WithoutAStarImage)
{
    stars.reset();
    stars = std::make_unique<StarDirectory>(0);
    ExpectLoadError(&context, "File not found or the file is corrupted", "star.Load(VK_HERE");
}

}  // namespace
