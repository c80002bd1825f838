// The program on a 1920 x 1080 screen with a window manager, as on a desktop. sdl12-compat shows
// the 1024 x 768 picture scaled up by 1.40625 between black bars; classic SDL shows it unscaled in
// the middle. Either way the pointer image is where the pointer is, a star lands there, F follows
// the mouse and R brings the view back.

#include <gtest/gtest.h>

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

bool Same(const Area& a, const Area& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

class LargeScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = std::make_unique<Drovna>(x.Environment());
        // Out of the way of the overlay, wherever the picture is.
        x.MoveMouse(1919, 1079);
        ASSERT_TRUE(FindPicture())
            << "the overlay never appeared" << (program->Running() ? "" : "; the program ended:\n")
            << program->Stderr();
    }

    void TearDown() override
    {
        if (HasFailure()) {
            const std::string name =
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
            x.Screenshot().SavePng("LargeScreen." + name + ".png");
        }
    }

    // From the overlay, once it stands still: its box in the program's pixels, as the rendering
    // here draws it, against its box on the screen, which is as much wider as it is higher (not
    // so the white screen before the program's window covers it). SDL 2 with Mesa's renderer
    // can take many seconds to start on a busy machine of two cores.
    bool FindPicture()
    {
        const Area drawn = LitBox(RenderText(OverlayText(Settled, 0, 5)), OverlayArea());
        Area before{0, 0, 0, 0};
        return WaitFor(
            [&] {
                const Area shown = LitBox(x.Screenshot(), {0, 0, 960, 540});
                const double wider = static_cast<double>(shown.w) / drawn.w;
                const double higher = static_cast<double>(shown.h) / drawn.h;
                const bool still =
                    shown.w > 0 && Same(shown, before) && std::abs(wider - higher) < 0.02 * wider;
                before = shown;
                if (!still) return false;
                place.scale = wider;
                place.left = shown.x - drawn.x * place.scale;
                place.top = shown.y - drawn.y * place.scale;
                return true;
            },
            std::chrono::seconds(60));
    }

    // What is lit around the screen point, once it stands still from one screenshot to the next.
    Area StillAround(int sx, int sy, int reach, int threshold = 40)
    {
        Area before{0, 0, 0, 0};
        Area now{0, 0, 0, 0};
        const bool still = WaitFor([&] {
            now = LitBox(x.Screenshot(), {sx - reach, sy - reach, 2 * reach, 2 * reach}, threshold);
            const bool same = now.w > 0 && Same(now, before);
            before = now;
            return same;
        });
        EXPECT_TRUE(still) << "nothing came to rest at (" << sx << ", " << sy << ")";
        return now;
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

    // Adds a star with the number key's mass at the screen point: holds the key and the left
    // button until something larger than the pointer image is lit there.
    void AddStar(const std::string& numberKey, int sx, int sy)
    {
        x.MoveMouse(sx, sy);
        const Area pointer = StillAround(sx, sy, 60);
        // As in the program tests: the smoothed pointer all but caught up, the star at rest.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        x.Hold(numberKey);
        const bool added = x.HoldButtonUntil(1, [&] {
            const Area now = LitBox(x.Screenshot(), {sx - 60, sy - 60, 120, 120});
            return now.w > pointer.w + 4 && now.h > pointer.h + 4;
        });
        x.Release(numberKey);
        ASSERT_TRUE(added) << "no star appeared at (" << sx << ", " << sy << ")";
    }

    XServer x{{1920, 1080, true}};
    std::unique_ptr<Drovna> program;
    Placement place;
};

}  // namespace

TEST_F(LargeScreen, PointerImageIsAtThePointerAndAStarLandsThere)
{
    EXPECT_GT(place.scale, 0.99);
    const int sx = 1100, sy = 650;
    x.MoveMouse(sx, sy);
    // The pointer image's white inside, which the threshold sees, as the program draws it for
    // the pointer where SDL reports it: at the program's pixel under the screen point.
    const int px = static_cast<int>(place.ProgramX(sx)), py = static_cast<int>(place.ProgramY(sy));
    const Area expected = LitBox(RenderPointer(px, py), {px - 30, py - 30, 60, 60}, 100);
    ASSERT_GT(expected.w, 0);
    const Area shown = StillAround(sx, sy, 40, 100);
    EXPECT_NEAR(place.ProgramX(shown.x), expected.x, 1) << "scale " << place.scale;
    EXPECT_NEAR(place.ProgramY(shown.y), expected.y, 1) << "scale " << place.scale;

    AddStar("5", sx, sy);
    const Area star = StarOnScreen(px, py);
    const Area drawn = LitBox(RenderStar(16, px, py), {px - 60, py - 60, 120, 120});
    EXPECT_NEAR(place.ProgramX(star.x + star.w / 2.0), drawn.x + drawn.w / 2.0, 1.5);
    EXPECT_NEAR(place.ProgramY(star.y + star.h / 2.0), drawn.y + drawn.h / 2.0, 1.5);
}

TEST_F(LargeScreen, FollowMovesTheViewAndResetBringsItBack)
{
    const int cx = place.ScreenX(512), cy = place.ScreenY(384);
    AddStar("0", cx, cy);
    const Area before = StarOnScreen(512, 384);

    // F holds the pointer at the centre of the picture and warps it back after every move, so
    // the mouse keeps moving right and the view with it.
    x.Hold("f");
    const bool followed = WaitFor([&] {
        x.MoveMouse(place.ScreenX(712), cy);
        const Area now =
            LitBox(x.Screenshot(), {before.x - 120, before.y - 40, before.w + 240, before.h + 80});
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
