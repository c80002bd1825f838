// The program on screens of 1920 x 1080, 2560 x 1440 and 3840 x 2160 with a window manager, as on
// a desktop. sdl12-compat shows the 1024 x 768 picture scaled up to the screen's height between
// black bars (by 1.40625, 1.875 and 2.8125); classic SDL shows it unscaled in the middle. Either
// way the pointer image is where the pointer is, a star lands there, F follows the mouse and
// rests with it, and R brings the view back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "harness.h"
#include "program.h"
#include "reference.h"

using namespace harness;

namespace {

// Where the program's picture lies on the screen: the program's pixel (x, y) shows from
// (left + x scale, top + y scale) on.
struct Placement {
    double scale = 1, left = 0, top = 0;

    // Where a screen point lies in the program's pixels, and the other way round.
    double ProgramX(double screenX) const { return (screenX - left) / scale; }
    double ProgramY(double screenY) const { return (screenY - top) / scale; }
    int ScreenX(double programX) const
    {
        return static_cast<int>(std::lround(left + programX * scale));
    }
    int ScreenY(double programY) const
    {
        return static_cast<int>(std::lround(top + programY * scale));
    }
};

}  // namespace

namespace harness {

void PrintTo(const ScreenSetup& screen, std::ostream* out)
{
    *out << screen.width << " x " << screen.height;
}

}  // namespace harness

namespace {

class LargeScreen : public ::testing::TestWithParam<ScreenSetup> {
protected:
    void SetUp() override
    {
        program = std::make_unique<Drovna>(x.Environment());
        // Out of the way of the overlay, wherever the picture is.
        x.MoveMouse(GetParam().width - 1, GetParam().height - 1);
        ASSERT_TRUE(FindPicture())
            << "the overlay never appeared" << (program->Running() ? "" : "; the program ended:\n")
            << program->Stderr();
    }

    void TearDown() override
    {
        if (HasFailure()) {
            // A parameterised test's name holds a slash.
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '-');
            x.Screenshot().SavePng("LargeScreen." + name + ".png");
        }
    }

    // sdl12-compat's smoothed scaling spreads the white text's edges over a pixel or two of the
    // screen; half its brightness is where the program's pixels end. A lower threshold widens
    // the overlay's box, and on 3840 x 2160 the scale measured from it misplaces the picture's
    // middle by more than a pixel.
    static const int HalfBright = 128;

    // From the overlay, once it stands still: its box in the program's pixels, as the rendering
    // here draws it, against its box on the screen, which is as much wider as it is higher (not
    // so the white screen before the program's window covers it). SDL 2 with Mesa's renderer
    // can take many seconds to start on a busy machine of two cores.
    bool FindPicture()
    {
        const Area drawn =
            LitBox(RenderText(OverlayText(Settled, 0, 5)), OverlayArea(), HalfBright);
        const Area shown = StillArea(
            [&] {
                const Area lit =
                    LitBox(x.Screenshot(), {0, 0, GetParam().width / 2, GetParam().height / 2},
                           HalfBright);
                const double wider = static_cast<double>(lit.w) / drawn.w;
                const double higher = static_cast<double>(lit.h) / drawn.h;
                return std::abs(wider - higher) < 0.02 * wider ? lit : Area{0, 0, 0, 0};
            },
            std::chrono::seconds(60));
        if (shown.w == 0) return false;
        place.scale = static_cast<double>(shown.w) / drawn.w;
        place.left = shown.x - drawn.x * place.scale;
        place.top = shown.y - drawn.y * place.scale;
        return true;
    }

    // What is lit around the screen point, once it stands still from one screenshot to the next.
    Area StillAround(int sx, int sy, int reach, int threshold = 40)
    {
        const Area still = StillArea([&] {
            return LitBox(x.Screenshot(), {sx - reach, sy - reach, 2 * reach, 2 * reach},
                          threshold);
        });
        EXPECT_GT(still.w, 0) << "nothing came to rest at (" << sx << ", " << sy << ")";
        return still;
    }

    // The box, on the screen, of the star drawn centred on the program's pixel (x, y), once the
    // pointer image has gone from there into the picture's bottom right-hand corner.
    Area StarOnScreen(int px, int py)
    {
        x.MoveMouse(place.ScreenX(1000), place.ScreenY(740));
        const Area corner = {place.ScreenX(900), place.ScreenY(650),
                             place.ScreenX(1024) - place.ScreenX(900),
                             place.ScreenY(768) - place.ScreenY(650)};
        EXPECT_TRUE(WaitFor([&] { return LitBox(x.Screenshot(), corner, 100).w > 0; }))
            << "the pointer image did not move away";
        return StillAround(place.ScreenX(px), place.ScreenY(py), 120);
    }

    // Where the pointer image's white inside shows for the pointer at the screen point, in the
    // program's pixels: as the program draws it for the pointer where SDL reports it, at the
    // program's pixel under the screen point.
    Area PointerImageFor(int sx, int sy)
    {
        const int px = static_cast<int>(place.ProgramX(sx));
        const int py = static_cast<int>(place.ProgramY(sy));
        return LitBox(RenderPointer(px, py), {px - 30, py - 30, 60, 60}, 100);
    }

    // Moves the pointer to the screen point and waits until its image is within three pixels of
    // where it is drawn here (truncation, the two SDLs' mappings and the picture's place as
    // measured leave it up to three pixels off otherwise); how long that took.
    std::chrono::steady_clock::duration Approach(int sx, int sy)
    {
        const auto start = std::chrono::steady_clock::now();
        x.MoveMouse(sx, sy);
        const Area expected = PointerImageFor(sx, sy);
        EXPECT_GT(expected.w, 0);
        Area shown{0, 0, 0, 0};
        const bool near = WaitFor(
            [&] {
                shown = LitBox(x.Screenshot(), {sx - 40, sy - 40, 80, 80}, 100);
                return shown.w > 0 && std::abs(place.ProgramX(shown.x) - expected.x) <= 3 &&
                       std::abs(place.ProgramY(shown.y) - expected.y) <= 3;
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(near) << "the pointer image is at " << place.ProgramX(shown.x) << ", "
                          << place.ProgramY(shown.y) << ", not at " << expected.x << ", "
                          << expected.y;
        return std::chrono::steady_clock::now() - start;
    }

    // Puts the pointer at the screen point and waits until the smoothed pointer has all but
    // caught up, however slowly the frames come (sdl12-compat's renderer takes long over a frame
    // of 3840 x 2160 on a busy machine). The smoothed pointer closes the same share of its gap
    // every step, so as long again as it took from 200 pixels away to three pixels takes the
    // gap to five hundredths. It comes from below right: it stops a few thousandths short of the
    // pointer, and from there that is on the pointer's own pixel, not on the one before it.
    void PutPointer(int sx, int sy)
    {
        const int beyond = static_cast<int>(200 * place.scale);
        Approach(sx + beyond, sy + beyond);
        // No screen shows a gap below a pixel: nothing to wait for but the time it takes.
        std::this_thread::sleep_for(Approach(sx, sy));
    }

    // Adds a star with the number key's mass at the screen point: holds the key and the left
    // button until something larger than the pointer image is lit there. The smoothed pointer
    // has caught up with the real one first, so that the star starts at rest.
    void AddStar(const std::string& numberKey, int sx, int sy)
    {
        PutPointer(sx, sy);
        const Area pointer = StillAround(sx, sy, 60);
        x.Hold(numberKey);
        const bool added = x.HoldButtonUntil(1, [&] {
            const Area now = LitBox(x.Screenshot(), {sx - 60, sy - 60, 120, 120});
            return now.w > pointer.w + 4 && now.h > pointer.h + 4;
        });
        x.Release(numberKey);
        ASSERT_TRUE(added) << "no star appeared at (" << sx << ", " << sy << ")";
    }

    XServer x{GetParam()};
    std::unique_ptr<Drovna> program;
    Placement place;
};

}  // namespace

TEST_P(LargeScreen, PointerImageIsAtThePointerAndAStarLandsThere)
{
    EXPECT_GT(place.scale, 0.99);
    // A screen point a little below right of the picture's centre.
    const int sx = place.ScreenX(620.3), sy = place.ScreenY(470.6);
    x.MoveMouse(sx, sy);
    // The pointer image's white inside, which the threshold sees.
    const Area expected = PointerImageFor(sx, sy);
    ASSERT_GT(expected.w, 0);
    const Area shown = StillAround(sx, sy, 40, 100);
    EXPECT_NEAR(place.ProgramX(shown.x), expected.x, 1) << "scale " << place.scale;
    EXPECT_NEAR(place.ProgramY(shown.y), expected.y, 1) << "scale " << place.scale;

    AddStar("5", sx, sy);
    const int px = static_cast<int>(place.ProgramX(sx)), py = static_cast<int>(place.ProgramY(sy));
    const Area star = StarOnScreen(px, py);
    const Area drawn = LitBox(RenderStar(16, px, py), {px - 60, py - 60, 120, 120});
    EXPECT_NEAR(place.ProgramX(star.x + star.w / 2.0), drawn.x + drawn.w / 2.0, 1.5);
    EXPECT_NEAR(place.ProgramY(star.y + star.h / 2.0), drawn.y + drawn.h / 2.0, 1.5);
}

TEST_P(LargeScreen, FollowMovesTheViewAndResetBringsItBack)
{
    const int cx = place.ScreenX(512), cy = place.ScreenY(384);
    AddStar("0", cx, cy);
    const Area before = StarOnScreen(512, 384);

    // F holds the pointer at the centre of the picture and warps it back after every move, so
    // the mouse keeps moving right and the view with it. A move takes the star far to the left
    // when the frames come slowly, as far as the picture's left-hand border.
    x.Hold("f");
    const Area leftOfIt = {place.ScreenX(0), before.y - 40, before.x + before.w - place.ScreenX(0),
                           before.h + 80};
    const bool followed = WaitFor([&] {
        x.MoveMouse(place.ScreenX(712), cy);
        const Area now = LitBox(x.Screenshot(), leftOfIt);
        return now.w > 0 && now.x + now.w < before.x + before.w - 10 * place.scale;
    });
    x.Release("f");
    EXPECT_TRUE(followed) << "the view did not follow the mouse";

    const bool back = x.HoldUntil("r", [&] {
        const Area now =
            LitBox(x.Screenshot(), {before.x - 40, before.y - 40, before.w + 80, before.h + 80});
        return std::abs(now.x - before.x) <= 4 * place.scale &&
               std::abs(now.y - before.y) <= 4 * place.scale && now.w > 0;
    });
    EXPECT_TRUE(back) << "the view did not come back";
}

// With the pointer at rest at the centre, F holds the view where it is: every warp lands on the
// centre itself, not a pixel beside it, which would move the view's target by a pixel on every
// step. The overlay's camera line shows the view's position to the pixel.
TEST_P(LargeScreen, FollowWithThePointerAtRestAtTheCentreHoldsTheView)
{
    x.MoveMouse(place.ScreenX(512), place.ScreenY(384));
    StillAround(place.ScreenX(512), place.ScreenY(384), 40, 100);
    const Area line = OverlayLine(12);
    const Area camera = {place.ScreenX(line.x), place.ScreenY(line.y),
                         place.ScreenX(line.x + line.w) - place.ScreenX(line.x),
                         place.ScreenY(line.y + line.h) - place.ScreenY(line.y)};
    const Image before = x.Screenshot();
    ASSERT_GT(LitBox(before, camera).w, 0) << "no camera line";

    x.Hold("f");
    // What is checked is that nothing changes for a while: there is nothing to wait for.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const Image held = x.Screenshot();
    x.Release("f");
    EXPECT_EQ(Mismatches(held, before, camera), 0) << "the view moved while F was held";
}

INSTANTIATE_TEST_SUITE_P(Screens, LargeScreen,
                         ::testing::Values(ScreenSetup{1920, 1080, true},
                                           ScreenSetup{2560, 1440, true},
                                           ScreenSetup{3840, 2160, true}),
                         [](const ::testing::TestParamInfo<ScreenSetup>& screen) {
                             return std::to_string(screen.param.width) + "x" +
                                    std::to_string(screen.param.height);
                         });
