// One frame: what reaches the screen, compared with the same content drawn directly through
// the font and the sprites.

#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "overlaytext.h"
#include "processormode.h"

namespace {

// The screen as the frame should leave it: the overlay's text and the pointer image.
std::vector<Uint16> Expected(const std::string& status, int pointerX, int pointerY)
{
    // Draws on the same screen surface as the frame, so a caller has to copy the frame's pixels
    // before calling this. An empty status stands for a hidden overlay and leaves the font's
    // stream untouched.
    Vek.Clear(VK_HERE, 0, 0, 0);
    if (!status.empty()) {
        VekFont(VK_HERE) << OverlayControls << status;
        VekFont.SetPosition(VK_HERE, 5, 5);
        VekFont.Print(VK_HERE);
    }
    MouseSprite.Draw(VK_HERE, static_cast<Sint16>(pointerX), static_cast<Sint16>(pointerY));
    return AppTest::Screen();
}

// Puts the current camera values where the targets are.
void Arrive(float moveX, float moveY, float zoom)
{
    Camera.Move(moveX, moveY);
    Camera.Zoom(zoom);
    for (int i = 0; i < 200; ++i) Camera.Calculate();
}

}  // namespace

// The fake mouse and the program's own position agree at (1000, 700), so the pointer image belongs
// at (999, 699), the defaults of ExpectFrame.
class Frame : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        fakesdl::mouse.x = 1000;
        fakesdl::mouse.y = 700;
        mouse_x = 1000;
        mouse_y = 700;
    }

    void ExpectFrame(const std::string& status, int pointerX = 999, int pointerY = 699)
    {
        Draw();
        // Copied first, because Expected clears this screen and draws over it.
        const std::vector<Uint16> drawn = Screen();
        EXPECT_EQ(Differences(drawn, Expected(status, pointerX, pointerY)), 0) << status;
    }
};

TEST_F(Frame, OverlayAfterTheStartUpGlide)
{
    Settle();
    ExpectFrame("Camera: -512, -384, 1\nObject usage: 0\nCalculations per frame: 5\n");
}

TEST_F(Frame, OverlayTruncatesThePositionAndFormatsTheZoom)
{
    struct Case {
        float x, y, zoom;
        const char* line;
    };
    // The overlay shows the position less half the screen, whatever the zoom: 499.3 - 512 = -12.7
    // gives -12 and 387.9 - 384 = 3.9 gives 3, where rounding would give -13 and 4.
    const Case cases[] = {
        {499.3f, 387.9f, 1, "Camera: -12, 3, 1\n"},
        {512, 384, 0.5f, "Camera: 0, 0, 0.5\n"},
        {0, 0, 2, "Camera: -512, -384, 2\n"},
        {0, 0, 0.00005f, "Camera: -512, -384, 5e-05\n"},
        {1524.5f, 0, 0.25f, "Camera: 1012, -384, 0.25\n"},
    };
    for (const Case& c : cases) {
        Arrive(c.x, c.y, c.zoom);
        ExpectFrame(std::string(c.line) + "Object usage: 0\nCalculations per frame: 5\n");
    }
}

// A library may have left subnormal numbers flushed to zero. The zoom passes through them on its
// way down to 0, halved in every step from 1, and the overlay writes them as its format has them,
// in either mode; a frame that read them flushed would write "0".
TEST_F(Frame, OverlayWritesSubnormalZoomsInEitherMode)
{
    const ModeForThisThread kept(ProcessorModes[0]);
    // The smallest normal float is 2^-126, so 127 halvings give the first subnormal, 2^-127, and
    // 149 give the smallest, 2^-149.
    const struct {
        int halvings;
        const char* zoom;
    } cases[] = {{127, "5.87747e-39"}, {135, "2.29589e-41"}, {149, "1.4013e-45"}};
    for (const ProcessorMode& mode : ProcessorModes) {
        SCOPED_TRACE(mode.name);
        Settle();
        Camera.Zoom(0);
        int halved = 0;
        for (const auto& c : cases) {
            const ModeForThisThread set(mode);
            // The halvings are totals since the zoom was 1, so the cases run 127, 8 and 14 further
            // steps.
            Steps(c.halvings - halved);
            halved = c.halvings;
            ExpectFrame(std::string("Camera: -512, -384, ") + c.zoom +
                        "\nObject usage: 0\nCalculations per frame: 5\n");
            EXPECT_EQ(ModeOfThisThread(), mode.value) << "the frame left another mode";
        }
        // The next mode counts its halvings from 1 again, so its Settle needs this target.
        Camera.Zoom(1);
    }
}

TEST_F(Frame, OverlayCountsStarsAndShowsCalculationsPerFrame)
{
    Settle();
    Press(SDLK_1);
    for (float x : {100.0f, 300.0f, 500.0f}) {
        mouse_x = x;
        mouse_y = 100;
        PressButton(1);
        Steps(1);
        // A step with the button up separates the presses, so that each one adds a star.
        LiftButton(1);
        Steps(1);
    }
    Lift(SDLK_1);
    mouse_x = 1000;
    mouse_y = 700;
    // Set after the last step, so that the frame shows a value other than the usual 5.
    CPF = 7;
    Draw();
    const std::vector<Uint16> drawn = Screen();
    // Expected has no stars, so the frame is composed here in drawing order: stars, text, then
    // pointer image. No step runs in between to move them.
    Vek.Clear(VK_HERE, 0, 0, 0);
    ObjectSystem.Draw();
    VekFont(VK_HERE) << OverlayControls
                     << "Camera: -512, -384, 1\nObject usage: 3\nCalculations per frame: 7\n";
    VekFont.SetPosition(VK_HERE, 5, 5);
    VekFont.Print(VK_HERE);
    MouseSprite.Draw(VK_HERE, 999, 699);
    EXPECT_EQ(Differences(drawn, Screen()), 0);
}

TEST_F(Frame, HiddenOverlayWritesNothing)
{
    showvek = false;
    Settle();
    ExpectFrame("");
    // Expected wrote nothing for the empty status, so any text found here would come from Draw.
    EXPECT_TRUE(VekFont(VK_HERE).str().empty());
}

TEST_F(Frame, OverlayTextDoesNotCarryOver)
{
    Settle();
    Draw();
    // Text left in the stream would be printed again with the next frame's.
    EXPECT_TRUE(VekFont(VK_HERE).str().empty());
}

TEST_F(Frame, PointerImageGoesOnePixelUpAndLeftTruncatedTowardZero)
{
    showvek = false;
    struct Case {
        float x, y;
        int left, top;
    };
    // The 1 is subtracted before truncation: 0.5 - 1 = -0.5 gives 0, and -20.5 - 1 = -21.5 gives
    // -21.
    for (const Case& c :
         {Case{10.7f, 50.2f, 9, 49}, Case{0.5f, 0.5f, 0, 0}, Case{-20.5f, 700.9f, -21, 699}}) {
        mouse_x = c.x;
        mouse_y = c.y;
        ExpectFrame("", c.left, c.top);
    }
}

TEST_F(Frame, FollowKeyHidesThePointerImage)
{
    showvek = false;
    Press(SDLK_f);
    Draw();
    const std::vector<Uint16> drawn = Screen();
    // With no overlay, stars or pointer image, the frame has to equal a cleared screen.
    Vek.Clear(VK_HERE, 0, 0, 0);
    EXPECT_EQ(Differences(drawn, Screen()), 0);
}

TEST_F(Frame, HoldingCLeavesWhatWasOnTheScreen)
{
    showvek = false;
    SDL_Surface* screen = Vek.GetSurface(VK_HERE);
    SDL_Rect mark = {300, 300, 20, 20};
    const Uint32 white = SDL_MapRGB(screen->format, 255, 255, 255);

    SDL_FillRect(screen, &mark, white);
    Press(SDLK_c);
    Draw();
    const std::vector<Uint16> kept = Screen();
    // Pixels are stored row by row, 1024 to a row, so this is (300, 300), the mark's top-left
    // corner.
    EXPECT_EQ(kept[300 * 1024 + 300], white);

    Lift(SDLK_c);
    Draw();
    EXPECT_EQ(Screen()[300 * 1024 + 300], 0);
}
