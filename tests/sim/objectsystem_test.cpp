/*
 * Checks the system of bodies as a whole: adding at a screen point, stepping with merges, drawing,
 * erasing near a point and loading. Tests that run several cases reload first, so that each starts
 * without the bodies of the one before. A body's drawn position is only set by a step, and several
 * tests rest on the difference between bodies that have stepped and bodies that have not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "expect_error.h"
#include "passes.h"
#include "sim/object.h"
#include "simtest.h"

namespace {

// The pair pass's survivors come back into the array in their order, with their velocities and
// masses, and move by those velocities; the bodies they absorbed leave it.
TEST_F(SystemTest, CalculateKeepsThePairPassesSurvivorsAndMovesThem)
{
    for (const MergeScenario& scenario : MergeScenarios()) {
        SCOPED_TRACE(scenario.name);
        Reload();
        for (const BODY& body : scenario.bodies) Add(body);
        EXPECT_EQ(system->Usage(), static_cast<int>(scenario.bodies.size()));
        system->Calculate();
        ASSERT_EQ(system->Usage(), static_cast<int>(scenario.survivors.size()));
        ASSERT_EQ(system->GetObjects().size(), scenario.survivors.size());
        for (std::size_t k = 0; k < scenario.survivors.size(); ++k) {
            SCOPED_TRACE(k);
            // The scenario holds the survivors as the pair pass leaves them, before they move, so
            // one move is added here.
            BODY moved = scenario.survivors[k].body;
            moved.x += moved.vx;
            moved.y += moved.vy;
            ExpectBody(At(static_cast<int>(k)), moved, scenario.within);
        }
    }
}

TEST_F(SystemTest, AddTurnsTheScreenPointIntoAWorldPointAndKeepsTheVelocity)
{
    // The world point is the screen point plus the view's offset, divided by the zoom: (612 - 512)
    // / 2 = 50 and (0 - 512) / 0.5 = -1024. The velocity is not divided.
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
    // The body starts at world x (612 - 512) / 2 = 50 and steps to 51 and 52, which are drawn at
    // 614 and 616.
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
    // The screen point (100, 100) is world (-412, -284), but until the first step the star appears
    // at the world origin, here the screen's centre.
    system->Add(100, 100, 0, 0, 625);
    system->Draw();
    EXPECT_EQ(LitPixels(), centre);
    // Without this the star drawn at the centre would still be lit and the second comparison would
    // fail.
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
    // All three are equally far from the point, so the order in the array decides and mass 1 goes;
    // the others keep their order.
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
    // The drawn distances are 40 and 10, so the second body goes. By the bodies' own positions
    // they would be 40 and 290, and the first would go.
    system->Erase(10, 0);
    ASSERT_EQ(system->Usage(), 1);
    EXPECT_EQ(At(0).mass, 1);
}

TEST_F(SystemTest, EraseRemovesNothingFromTheLimitOn)
{
    const struct {
        float x;
        // The limit itself is excluded: at exactly 1000000 the body stays, and one float below, at
        // 999999.9375, it is erased.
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
    // Expects Load to fail at the line of sim/object.cpp that contains the given call. The body
    // added first shows that a failed Load still leaves the system empty rather than with its
    // former bodies.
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
    // The old directory has to be gone before the new one is made; assignment alone would
    // construct the new one first and destroy the old one after it.
    stars.reset();
    stars = std::make_unique<StarDirectory>(0);
    ExpectLoadError(&context, "File not found or the file is corrupted", "star.Load(VK_HERE");
}

}  // namespace
