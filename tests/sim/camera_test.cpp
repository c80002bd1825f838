/*
 * Checks that the camera eases towards its targets. Move and Zoom only set targets, and each
 * Calculate then covers half of the remaining distance, so the tests set a target, step and
 * compare the view. Move needs a loaded, running display for the screen's size, while Zoom works
 * without one.
 */
#include <gtest/gtest.h>

#include <limits>

#include "expect_error.h"
#include "screen.h"
#include "sim/camera.h"
#include "simtest.h"

namespace {

struct View {
    float x, y, zoom;
};

View Current(const CAMERA& camera)
{
    View view;
    camera.GetPosition(view.x, view.y);
    view.zoom = camera.GetZoom();
    return view;
}

void ExpectView(const CAMERA& camera, View expected)
{
    const View view = Current(camera);
    // Exact comparison works because the expected values are halves and quarters, which a float
    // holds without rounding.
    EXPECT_EQ(view.x, expected.x);
    EXPECT_EQ(view.y, expected.y);
    EXPECT_EQ(view.zoom, expected.zoom);
}

using CameraTest = ScreenTest;

// On this screen the targets are -512, -384 and zoom 1, so two steps reach a half and then three
// quarters of each.
TEST_F(CameraTest, StartUpGlidesHalfwayToTheCentredViewOnEveryStep)
{
    CAMERA camera{};
    camera.Load(&context);
    camera.Move(0, 0);
    camera.Zoom(1);
    ExpectView(camera, {0, 0, 0});
    camera.Calculate();
    ExpectView(camera, {-256, -192, 0.5f});
    camera.Calculate();
    ExpectView(camera, {-384, -288, 0.75f});
}

TEST(Camera, ZoomHoldsTheTargetBetweenZeroAndTwo)
{
    const struct {
        float requested, target;
    } cases[] = {{3, 2}, {-1, 0}, {1.5f, 1.5f}, {2, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        CAMERA camera{};
        camera.Zoom(c.requested);
        // The request alone does not change the current zoom. A request of 3 is held at 2, so the
        // first step gives 1.
        EXPECT_EQ(camera.GetZoom(), 0);
        camera.Calculate();
        EXPECT_EQ(camera.GetZoom(), c.target / 2);
    }
}

TEST_F(CameraTest, MoveAimsAtHalfTheScreenSizeTruncated)
{
    // Half of 1023 is 511.5. Without truncation the first step would give -255.75 instead of
    // -255.5.
    SDL_Surface* odd = SDL_CreateRGBSurface(0, 1023, 767, 16, 0, 0, 0, 0);
    Velkorn narrow;
    narrow.Initialize(VK_HERE, odd);
    CAMERA camera{};
    camera.Load(&narrow);
    camera.Move(0, 0);
    ExpectView(camera, {0, 0, 0});
    camera.Calculate();
    // The targets are (-511, -383).
    ExpectView(camera, {-255.5f, -191.5f, 0});
    narrow.Quit(VK_HERE);
    SDL_FreeSurface(odd);
}

TEST_F(CameraTest, MoveWithoutARunningDisplayFailsAndKeepsTheTargets)
{
    CAMERA camera{};
    camera.Load(&context);
    camera.Move(0, 0);
    context.Quit(VK_HERE);
    ExpectError([&] { camera.Move(100, 100); }, "Velkorn not initialized", "sim/camera.cpp",
                SourceLine("sim/camera.cpp", "display->GetWidth(VK_HERE)"));
    // The step still heads for -512 and -384, the targets from before the failed call.
    camera.Calculate();
    ExpectView(camera, {-256, -192, 0});
}

// Zoom 0 is reachable: the halving, rounded once from double precision, gets past the smallest
// float above 0.
TEST(Camera, CurrentZoomEasesDownToExactlyZero)
{
    CAMERA camera{};
    camera.Zoom(1);
    for (int step = 0; step < 100 && camera.GetZoom() != 1; ++step) camera.Calculate();
    ASSERT_EQ(camera.GetZoom(), 1);
    camera.Zoom(0);
    // 149 halvings of 1 give 2^-149, the smallest float above 0. The next result, 2^-150, lies
    // midway between that and 0 and rounds to 0.
    for (int step = 0; step < 149; ++step) camera.Calculate();
    EXPECT_EQ(camera.GetZoom(), std::numeric_limits<float>::denorm_min());
    camera.Calculate();
    EXPECT_EQ(camera.GetZoom(), 0);
}

}  // namespace
