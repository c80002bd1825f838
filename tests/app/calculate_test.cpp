// One step of the program: commands, latches, rates and their order.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "app_fixture.h"
#include "processormode.h"

namespace {

float MassOf(int index)
{
    return ObjectSystem.GetObjects()[index].GetMass();
}

}  // namespace

using Commands = AppTest;

TEST_F(Commands, LongPressAddsExactlyOneStar)
{
    Settle();
    Press(SDLK_3);
    PressButton(1);
    Frames(40);
    ASSERT_EQ(ObjectSystem.Usage(), 1);
    EXPECT_EQ(MassOf(0), 4.0f);
}

TEST_F(Commands, NumberKeysChooseTheMassAndTheLastHeldWins)
{
    struct Case {
        std::vector<SDLKey> keys;
        float mass;
    };
    const Case cases[] = {
        {{SDLK_1}, 1},           {{SDLK_2}, 2},   {{SDLK_3}, 4},          {{SDLK_4}, 8},
        {{SDLK_5}, 16},          {{SDLK_6}, 32},  {{SDLK_7}, 64},         {{SDLK_8}, 128},
        {{SDLK_9}, 256},         {{SDLK_0}, 512}, {{SDLK_3, SDLK_7}, 64}, {{SDLK_1, SDLK_0}, 512},
        {{SDLK_9, SDLK_2}, 256},
    };
    Settle();
    int index = 0;
    for (const Case& c : cases) {
        for (SDLKey key : c.keys) Press(key);
        PressButton(1);
        Steps(1);
        LiftButton(1);
        Steps(1);
        for (SDLKey key : c.keys) Lift(key);
        ASSERT_EQ(ObjectSystem.Usage(), index + 1);
        EXPECT_EQ(MassOf(index), c.mass) << "case " << index;
        ++index;
        // Remove the star again so that no merges interfere.
        mouse_x = mouse_y = 0;
        Press(SDLK_e);
        Steps(1);
        Lift(SDLK_e);
        index = ObjectSystem.Usage();
    }
}

TEST_F(Commands, PressWithoutNumberKeyIsSpent)
{
    PressButton(1);
    Steps(3);
    Press(SDLK_5);
    Steps(10);
    EXPECT_EQ(ObjectSystem.Usage(), 0);
    LiftButton(1);
    Steps(1);
    PressButton(1);
    Steps(1);
    ASSERT_EQ(ObjectSystem.Usage(), 1);
    EXPECT_EQ(MassOf(0), 16.0f);
}

TEST_F(Commands, StarIsAddedAtTheSmoothedPointerWithAFractionOfTheGap)
{
    Settle();
    mouse_x = 600;
    mouse_y = 400;
    fakesdl::mouse.x = 856;
    fakesdl::mouse.y = 144;
    Press(SDLK_1);
    PressButton(1);
    Steps(1);
    ASSERT_EQ(ObjectSystem.Usage(), 1);
    float vx, vy, x, y;
    ObjectSystem.GetObjects()[0].GetVelocity(vx, vy);
    EXPECT_EQ(vx, 1.0f);
    EXPECT_EQ(vy, -1.0f);
    // The body moved once by its velocity in the same step; it was added at the smoothed
    // pointer's world point, (600, 400) - (512, 384).
    ObjectSystem.GetObjects()[0].GetPosition(x, y);
    EXPECT_FLOAT_EQ(x, 88 + 1);
    EXPECT_FLOAT_EQ(y, 16 - 1);
}

TEST_F(Commands, RightButtonRemovesOneStarPerPressAndERemovesEveryStep)
{
    Settle();
    Press(SDLK_1);
    for (int i = 0; i < 12; ++i) {
        // Far apart, so that nothing merges.
        mouse_x = static_cast<float>(i * 80);
        PressButton(1);
        Steps(1);
        LiftButton(1);
        Steps(1);
    }
    Lift(SDLK_1);
    ASSERT_EQ(ObjectSystem.Usage(), 12);

    PressButton(3);
    Frames(10);
    LiftButton(3);
    Steps(1);
    EXPECT_EQ(ObjectSystem.Usage(), 11);

    Press(SDLK_e);
    Frames(1);
    Lift(SDLK_e);
    EXPECT_EQ(ObjectSystem.Usage(), 11 - CPF);
}

TEST_F(Commands, RemovingWithoutStarsDoesNothing)
{
    PressButton(3);
    Press(SDLK_e);
    Frames(2);
    EXPECT_EQ(ObjectSystem.Usage(), 0);
    EXPECT_FALSE(done);
}

// The smoothed pointer rests on one star and the real pointer on the other.
TEST_F(Commands, RemovalTakesTheStarNearestToTheSmoothedPointer)
{
    const struct {
        const char* name;
        std::function<void(bool)> hold;
    } removals[] = {
        {"right button", [](bool held) { held ? PressButton(3) : LiftButton(3); }},
        {"E", [](bool held) { held ? Press(SDLK_e) : Lift(SDLK_e); }},
    };
    Settle();
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.name);
        Press(SDLK_1);
        for (float x : {200.0f, 800.0f}) {
            mouse_x = x;
            fakesdl::mouse.x = static_cast<int>(x);
            PressButton(1);
            Steps(1);
            LiftButton(1);
            Steps(1);
        }
        Lift(SDLK_1);
        ASSERT_EQ(ObjectSystem.Usage(), 2);

        mouse_x = 200;
        fakesdl::mouse.x = 800;
        removal.hold(true);
        Steps(1);
        removal.hold(false);
        ASSERT_EQ(ObjectSystem.Usage(), 1);
        float x, y;
        ObjectSystem.GetObjects()[0].GetPosition(x, y);
        EXPECT_NEAR(x, 800 - 512, 1);  // the world point of the real pointer

        Press(SDLK_e);
        Steps(1);
        Lift(SDLK_e);
    }
}

TEST_F(Commands, F1TogglesTheOverlayOncePerPress)
{
    ASSERT_TRUE(showvek);
    Press(SDLK_F1);
    Frames(30);
    EXPECT_FALSE(showvek);
    Lift(SDLK_F1);
    Frames(2);
    EXPECT_FALSE(showvek);
    Press(SDLK_F1);
    Frames(3);
    EXPECT_TRUE(showvek);
}

TEST_F(Commands, SHeldForFortyFramesRaisesCalculationsPerFrame)
{
    Press(SDLK_s);
    Frames(40);
    EXPECT_EQ(CPF, 14);
}

TEST_F(Commands, XHeldStopsJustAboveOne)
{
    Press(SDLK_x);
    Frames(400);
    EXPECT_EQ(CPF, 1);
    EXPECT_GT(cpf, 1.0f);
    EXPECT_LE(cpf, 1.21f);
}

TEST_F(Commands, RateIsStoredAsFloatFromDoubleArithmetic)
{
    // From these rates the step computed in float lands on another value: 11.671010971069336
    // under S and 1.6643829345703125 under X.
    const struct {
        SDLKey key;
        float from;
        float to;
    } cases[] = {
        {SDLK_s, 11.649550437927246f, 11.67101001739502f},
        {SDLK_x, 1.8030377626419067f, 1.664382815361023f},
    };
    for (const auto& c : cases) {
        cpf = c.from;
        Press(c.key);
        Steps(1);
        Lift(c.key);
        EXPECT_EQ(cpf, c.to) << "from " << c.from;
    }
}

TEST_F(Commands, EscapeSetsDoneAndTheStepGoesOn)
{
    Press(SDLK_ESCAPE);
    Press(SDLK_s);
    Steps(1);
    EXPECT_TRUE(done);
    EXPECT_GT(cpf, 5.0f);
}

TEST_F(Commands, WindowCloseRequestIsIgnored)
{
    SDL_Event quit;
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    Steps(1);
    EXPECT_FALSE(done);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 0);
}

TEST_F(Commands, ZoomKeysTogetherZoomOut)
{
    Settle();
    Press(SDLK_a);
    Press(SDLK_z);
    Frames(20);
    EXPECT_LT(Camera.GetZoom(), 1.0f);
}

TEST_F(Commands, ZoomKeysChangeAboutAHalfPercentPerFrameUntilTheClamps)
{
    Settle();
    Press(SDLK_a);
    Frames(20);
    EXPECT_NEAR(Camera.GetZoom(), 1.1f, 0.002f);
    Frames(400);
    EXPECT_FLOAT_EQ(Camera.GetZoom(), 2.0f);
    Lift(SDLK_a);
    Press(SDLK_z);
    Frames(2000);
    EXPECT_EQ(Camera.GetZoom(), 0.0f);
    EXPECT_FALSE(done);
}

// The zoom halves its way down to 0 through the subnormal floats, whatever mode a library has
// left the processor in: flushed to zero, it would drop to 0 from the smallest normal float.
TEST_F(Commands, ZoomOutReachesZeroThroughTheSubnormalNumbersInEitherMode)
{
    // The test's own comparisons see subnormal numbers as they are; the process may have
    // started with them flushed.
    const ModeForThisThread kept(ProcessorModes[0]);
    for (const ProcessorMode& mode : ProcessorModes) {
        SCOPED_TRACE(mode.name);
        Camera.Zoom(0);
        float last = Camera.GetZoom();
        for (int step = 0; step < 400 && Camera.GetZoom() != 0; ++step) {
            last = Camera.GetZoom();
            const ModeForThisThread set(mode);
            Steps(1);
            ASSERT_EQ(ModeOfThisThread(), mode.value) << "the step left another mode";
        }
        EXPECT_EQ(Camera.GetZoom(), 0.0f);
        EXPECT_EQ(last, std::numeric_limits<float>::denorm_min());
        Camera.Zoom(1);
        Settle();
    }
}

TEST_F(Commands, ResetOverridesFollowing)
{
    Settle();
    // The user keeps pushing the mouse to the right while F and R are held.
    Press(SDLK_f);
    Press(SDLK_r);
    for (int i = 0; i < 100; ++i) {
        fakesdl::mouse.x += 100;
        Steps(1);
    }
    float x, y;
    Camera.GetPosition(x, y);
    EXPECT_FLOAT_EQ(x, -512);
    EXPECT_FLOAT_EQ(y, -384);

    Lift(SDLK_r);
    for (int i = 0; i < 20; ++i) {
        fakesdl::mouse.x += 100;
        Steps(1);
    }
    Camera.GetPosition(x, y);
    EXPECT_GT(x, -512);
}

TEST_F(Commands, FirstStepOfFollowSnapsThePointerToTheCentre)
{
    fakesdl::mouse.x = 100;
    fakesdl::mouse.y = 700;
    Steps(3);
    Press(SDLK_f);
    Steps(1);
    EXPECT_EQ(mouse_x, 512.0f);
    EXPECT_EQ(mouse_y, 384.0f);
    EXPECT_EQ(fakesdl::mouse.x, 512);
    EXPECT_EQ(fakesdl::mouse.y, 384);
}

TEST_F(Commands, FollowPutsThePointerBackAtTheCentreOnEveryStep)
{
    Press(SDLK_f);
    Steps(1);
    for (int step = 0; step < 5; ++step) {
        fakesdl::mouse.x = 700 + step;
        fakesdl::mouse.y = 100;
        Steps(1);
        EXPECT_EQ(fakesdl::mouse.x, 512) << "step " << step;
        EXPECT_EQ(fakesdl::mouse.y, 384) << "step " << step;
    }
}

TEST_F(Commands, FollowWithTheMouseAtRestHoldsTheView)
{
    // The start-up glide is still under way when F is pressed.
    Steps(2);
    Press(SDLK_f);
    Steps(1);
    float x0, y0;
    Camera.GetPosition(x0, y0);
    const float zoom = Camera.GetZoom();
    Steps(50);
    float x, y;
    Camera.GetPosition(x, y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_GT(Camera.GetZoom(), zoom);  // only the position is held
}

// Warps that land in the mode's pixels, warps that sdl12-compat places in a large screen's pixels,
// and no warp landing at all (Wayland), where the mouse follows relative motion: the same motion
// of the mouse steers the view alike, the pointer put at the centre first from wherever it was,
// and the view stands still once the mouse rests.
TEST_F(Commands, FollowSteersAlikeWhereverWarpsLand)
{
    std::vector<float> first;
    for (const auto& model : fakesdl::Landings()) {
        SCOPED_TRACE(model.name);
        TearDown();
        SetUp();
        fakesdl::warpLanding = model.landing;
        const int shown = SDL_ShowCursor(SDL_QUERY);
        fakesdl::mouse.x = 100;
        fakesdl::mouse.y = 700;
        Settle();
        Press(SDLK_f);
        std::vector<float> path;
        for (int step = 0; step < 600; ++step) {
            if (step > 0 && step <= 30) {
                fakesdl::mouse.x += 6;
                fakesdl::mouse.y -= 2;
            }
            Steps(1);
            if (step == 0) {
                EXPECT_EQ(mouse_x, 512.0f);
                EXPECT_EQ(mouse_y, 384.0f);
            }
            float x, y;
            Camera.GetPosition(x, y);
            path.insert(path.end(), {x, y});
        }
        // Followed to the right and up, and then coming to rest as the smoothed pointer settles
        // back at the centre.
        const std::size_t last = path.size() - 2;
        EXPECT_GT(path[last], path[0] + 10);
        EXPECT_LT(path[last + 1], path[1] - 3);
        EXPECT_NEAR(path[last], path[last - 2], 0.001);
        EXPECT_NEAR(path[last + 1], path[last - 1], 0.001);
        if (first.empty()) first = path;
        EXPECT_EQ(path, first);

        Lift(SDLK_f);
        Steps(1);
        EXPECT_FALSE(fakesdl::FollowsRelativeMotion());
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), shown);
    }
}

// With F held, the view travels half as far as the mouse moves, however the motion comes: the
// camera closes half of its gap to the smoothed pointer's offset from the centre on every step,
// and those offsets add up to the mouse's motion. The program tests compare the real program's
// travel with this. A stream of small moves, as from a mouse: between two steps, or while a
// step's warp lands, before the look at where it landed.
TEST_F(Commands, FollowCarriesTheViewHalfAsFarAsTheMouseMoves)
{
    for (const bool whileWarping : {false, true}) {
        SCOPED_TRACE(whileWarping ? "moves while warps land" : "moves between steps");
        TearDown();
        SetUp();
        Settle();
        Press(SDLK_f);
        Steps(1);
        float x0, y0;
        Camera.GetPosition(x0, y0);
        bool moving = false;
        fakesdl::warpLanding = [&](int x, int y) {
            const fakesdl::MouseState landed{x + (moving ? 4 : 0), y, 0};
            moving = false;
            return landed;
        };
        for (int move = 0; move < 150; ++move) {
            // Every other move comes while the warp lands that the move before it calls for.
            if (whileWarping && move % 2 == 1)
                moving = true;
            else
                fakesdl::mouse.x += 4;
            Steps(7);
        }
        Steps(3000);
        float x, y;
        Camera.GetPosition(x, y);
        // Within a hundredth: the smoothed pointer creeps by float rounding.
        EXPECT_NEAR(x - x0, 600 / 2, 3);
        EXPECT_EQ(y, y0);
        Lift(SDLK_f);
    }
}

// Once the mouse rests, the smoothed pointer comes to the centre itself and the view stops, where
// the float would leave the smoothed pointer a fraction of a pixel off the centre, steering the
// view on for good: up to about twenty calculations per frame, where the rest of its way would
// carry the view less than half a pixel.
TEST_F(Commands, FollowAtRestAfterAMoveStopsTheView)
{
    for (const int calculations : {5, 10, 18}) {
        SCOPED_TRACE(::testing::Message() << calculations << " calculations per frame");
        TearDown();
        SetUp();
        Settle();
        cpf = calculations + 0.5f;
        CPF = calculations;
        Press(SDLK_f);
        Steps(1);
        for (int move = 0; move < 20; ++move) {
            fakesdl::mouse.x += 4;
            fakesdl::mouse.y -= 3;
            Steps(7);
        }
        Steps(400 * calculations);
        EXPECT_EQ(mouse_x, 512.0f);
        EXPECT_EQ(mouse_y, 384.0f);
        float x0, y0;
        Camera.GetPosition(x0, y0);
        Steps(10 * calculations);
        float x, y;
        Camera.GetPosition(x, y);
        EXPECT_EQ(x, x0);
        EXPECT_EQ(y, y0);
        Lift(SDLK_f);
    }
}

// With cpf at 5.5 the step count CPF is 5: the per-step amounts are divided by 5, not by 5.5.
TEST_F(Commands, ZoomAndSmoothingDivideByTheWholeNumberOfSteps)
{
    Settle();
    cpf = 5.5f;
    for (const auto& zoom : {std::make_pair(SDLK_a, 1.0f), std::make_pair(SDLK_z, -1.0f)}) {
        const float before = Camera.GetZoom();
        Press(zoom.first);
        Steps(1);
        Lift(zoom.first);
        // The target moves by 0.01 / 5 and the camera covers half of that in the step.
        EXPECT_NEAR(Camera.GetZoom(), before + zoom.second * 0.001f, 1e-6f);
        Settle();
    }
    mouse_x = 0;
    fakesdl::mouse.x = 1000;
    Steps(1);
    EXPECT_FLOAT_EQ(mouse_x, 1000.0f / 5 / 10);
}

TEST_F(Commands, PointerSmoothingCoversATenthPerFrame)
{
    fakesdl::mouse.x = 1000;
    Frames(1);
    // One pre-loop-like frame of five steps covers close to a tenth of the distance.
    EXPECT_NEAR(mouse_x, 1000 * (1 - std::pow(1 - 0.02, 5)), 0.01);
    EXPECT_NEAR(mouse_x, 100, 5);
}
