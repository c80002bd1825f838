/*
 * Checks the body system under zooms that cannot be divided by: adding and erasing must have no
 * effect, and bodies must stay finite and be drawn at one point on the screen. Each case first
 * adds its bodies under a normal view and only then switches to the zoom under test, because
 * nothing can be added after that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim/object.h"
#include "simtest.h"

namespace {

// Zooms at which the view has no finite extent in the world: exactly 0, which holding the
// zoom-out key reaches, and one so small that a screen offset divided by it overflows.
const float NoWorldView[] = {0, std::ldexp(1.0f, -133)};

using NoWorldViewTest = SystemTest;

TEST_F(NoWorldViewTest, AddAndEraseChangeNothing)
{
    for (const float zoom : NoWorldView) {
        SCOPED_TRACE(zoom);
        Reload();
        View(0, 0, 1);
        Add({100, 100, 0, 0, 1});
        system->Calculate();
        // At a zoom of 2^-133 even an offset of one pixel becomes 2^133, beyond the float range
        // that ends at 2^128.
        View(-512, -384, zoom);
        system->Add(600, 400, 0, 0, 1);
        EXPECT_EQ(system->Usage(), 1);
        system->Erase(600, 400);
        EXPECT_EQ(system->Usage(), 1);
    }
}

TEST_F(NoWorldViewTest, BodiesAreDrawnOnTheOriginsScreenPointHeldOnTheScreen)
{
    const struct {
        float cx, cy;
        // The expected point is the negated camera position held within the screen: (-2000, 100)
        // gives (2000, -100), which becomes (1023, 0).
        int x, y;
    } cases[] = {{-512, -384, 512, 384}, {300, -384, 0, 384}, {-2000, 100, 1023, 0}};
    for (const float zoom : NoWorldView) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << zoom << " at " << c.cx << ", " << c.cy);
            Reload();
            View(0, 0, 1);
            Add({100, 100, 0, 0, 625});
            Add({-3000, 50, 0, 0, 625});
            Add({5000, 9000, 0, 0, 625});
            View(c.cx, c.cy, zoom);
            system->Calculate();
            for (const OBJECT& body : system->GetObjects()) {
                float x, y, tx, ty;
                body.GetPosition(x, y);
                body.GetTPosition(tx, ty);
                EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
                EXPECT_TRUE(std::isfinite(tx) && std::isfinite(ty)) << tx << ", " << ty;
            }
            ClearScreen();
            system->Draw();
            const Lighting drawn = LitPixels();
            // All three bodies fall on the same point, so the picture must equal a single
            // reference there.
            EXPECT_EQ(drawn, Reference(c.x, c.y));
        }
    }
}

}  // namespace
