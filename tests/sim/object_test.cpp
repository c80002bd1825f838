/*
 * Checks a single body: how it moves, where it is drawn and how it fails. A body keeps its own
 * position apart from the one it is drawn at; Calculate moves the first and derives the second
 * from it and the camera, and Draw uses the second. Drawing is judged by the lit pixels, compared
 * with those of a reference star at a known screen point.
 */
#include <gtest/gtest.h>

#include "expect_error.h"
#include "sim/object.h"
#include "simtest.h"

namespace {

struct Point {
    float x, y;
};

// The drawn position is in world units, like the body's own, and not in pixels.
Point TPosition(const OBJECT& body)
{
    Point p;
    body.GetTPosition(p.x, p.y);
    return p;
}

Point Position(const OBJECT& body)
{
    Point p;
    body.GetPosition(p.x, p.y);
    return p;
}

Point Velocity(const OBJECT& body)
{
    Point p;
    body.GetVelocity(p.x, p.y);
    return p;
}

using ObjectTest = SimTest;

TEST_F(ObjectTest, StepPullsTheDrawnPositionOntoTheViewsBorder)
{
    // A screen point is zoom times the world point minus the view's offset. At offset -512 and
    // zoom 2 the left border 0 is therefore world x -512 / 2 = -256, and at zoom 0.5 the right
    // border 1023 is (1023 - 512) / 0.5 = 1022.
    const struct {
        Point position;
        float cx, cy, zoom;
        Point drawn;
    } cases[] = {
        {{-50, 900}, 0, 0, 1, {0, 767}},
        {{2000, -10}, 0, 0, 1, {1023, 0}},
        {{10.5f, 20.25f}, 0, 0, 1, {10.5f, 20.25f}},
        {{-1000, 100}, -512, -384, 2, {-256, 100}},
        {{5000, 5000}, -512, -384, 0.5f, {1022, 766}},
        // On the border, z * x equals the edge, although the edge's own world coordinate
        // (-698 / 0.75 and 325 / 0.75) differs from x in the last bit: strict comparisons keep x.
        {{-930.666626f, 0}, -698, 0, 0.75f, {-930.666626f, 0}},
        {{433.333313f, 0}, -698, 0, 0.75f, {433.333313f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y);
        View(c.cx, c.cy, c.zoom);
        OBJECT body = Star(1);
        body.SetPosition(c.position.x, c.position.y);
        body.Calculate(&camera);
        // The body's own position must stay outside the view; only the drawn one is pulled in.
        EXPECT_EQ(Position(body).x, c.position.x);
        EXPECT_EQ(Position(body).y, c.position.y);
        EXPECT_EQ(TPosition(body).x, c.drawn.x);
        EXPECT_EQ(TPosition(body).y, c.drawn.y);
    }
}

TEST_F(ObjectTest, ForceChangesTheVelocityAndTheStepThePosition)
{
    View(0, 0, 1);
    OBJECT body = Star(2);
    body.SetPosition(100, 200);
    // Force divides by the mass: (2, -4) on mass 2 adds (1, -2) to the velocity, which the step
    // then adds to the position.
    body.Force(2, -4);
    EXPECT_EQ(Velocity(body).x, 1);
    EXPECT_EQ(Velocity(body).y, -2);
    EXPECT_EQ(Position(body).x, 100);
    EXPECT_EQ(Position(body).y, 200);
    body.Calculate(&camera);
    EXPECT_EQ(Position(body).x, 101);
    EXPECT_EQ(Position(body).y, 198);
}

// A body that has not stepped is drawn at the world origin's screen point, the camera offset
// negated: offsets with fractions give drawn points with fractions.
TEST_F(ObjectTest, DrawnPointIsTruncatedTowardZero)
{
    const Lighting column1022 = Reference(1022, 0);
    const Lighting row0 = Reference(0, 0);
    // Unless neighbouring columns and rows light different pixels, the comparisons below could not
    // tell truncation from rounding.
    ASSERT_NE(Reference(1023, 0), column1022);
    ASSERT_NE(Reference(0, -1), row0);

    // The star's point is (1022.9, -0.4). Truncation gives (1022, 0), where rounding x would give
    // 1023 and rounding y down would give -1.
    View(-1022.9f, 0.4f, 1);
    Star(625).Draw(&camera);
    const Lighting drawn = LitPixels();
    EXPECT_EQ(drawn.left, column1022.left);
    EXPECT_EQ(drawn.bottom, row0.bottom);
}

TEST_F(ObjectTest, DrawnSizeFollowsTheMassAndNotTheZoom)
{
    int lit[2][2];
    const float masses[] = {16, 625};
    const float zooms[] = {0.5f, 2};
    for (int m = 0; m < 2; ++m) {
        for (int z = 0; z < 2; ++z) {
            ClearScreen();
            // The body is at the world origin, which this offset puts at (512, 384) at either
            // zoom, so only a change of size could alter the count.
            View(-512, -384, zooms[z]);
            Star(masses[m]).Draw(&camera);
            lit[m][z] = LitPixels().count;
        }
        EXPECT_EQ(lit[m][0], lit[m][1]) << masses[m];
    }
    EXPECT_GT(lit[1][0], lit[0][0]);
    EXPECT_EQ(lit[1][0], Reference(512, 384).count);
}

TEST_F(ObjectTest, StepWithoutARunningDisplayFailsAfterMovingAndPullingLeft)
{
    View(0, 0, 1);
    OBJECT body = Star(1);
    body.SetPosition(-50, 10);
    body.SetVelocity(1, 0);
    // The left border needs no display but the right one needs its width, so the step fails
    // between the two: x has gone from -50 to -49 and been pulled to 0.
    context.Quit(VK_HERE);
    ExpectError([&] { body.Calculate(&camera); }, "Velkorn not initialized", "sim/object.cpp",
                SourceLine("sim/object.cpp", "display->GetWidth(VK_HERE) - 1"));
    EXPECT_EQ(Position(body).x, -49);
    EXPECT_EQ(TPosition(body).x, 0);
    EXPECT_EQ(TPosition(body).y, 10);
}

TEST_F(ObjectTest, DrawWithoutAStarImageFails)
{
    View(-512, -384, 1);
    VelkornSprite empty(VK_HERE, &context);
    OBJECT body = Star(1);
    body.SetDependencies(&context, &empty);
    ExpectError([&] { body.Draw(&camera); }, "Sprite not loaded", "sim/object.cpp",
                SourceLine("sim/object.cpp", "sprite->Scale(VK_HERE"));
}

}  // namespace
