// The whole program on an X server of its own, driven through real input.

#include <gtest/gtest.h>

#include "harness.h"

using namespace harness;
using namespace std::chrono_literals;

namespace {

const Rgb Black = {0, 0, 0};

// The root window is white, so a black corner shows that the program clears the screen.
bool ProgramIsDrawing(const XServer& x)
{
    return x.Screenshot().At(0, 0) == Black;
}

std::string Report(const std::string& file, int line, const std::string& message)
{
    return "File:  " + file + "\nLine:  " + std::to_string(line) + "\nError: " + message + ".\n";
}

}  // namespace

TEST(Program, EscapeQuitsWithStatusZero)
{
    XServer x;
    Drovna drovna(x.Environment());
    ASSERT_TRUE(WaitFor([&] { return ProgramIsDrawing(x); }));
    x.Hold("Escape");
    EXPECT_EQ(drovna.Wait(), 0);
    EXPECT_EQ(drovna.Stderr(), "");
}

TEST(Program, EscapeHeldBeforeStartQuitsWithStatusZero)
{
    XServer x;
    x.Hold("Escape");
    Drovna drovna(x.Environment());
    EXPECT_EQ(drovna.Wait(), 0);
    EXPECT_EQ(drovna.Stderr(), "");
}

TEST(Program, NoVideoModeEndsWithReport)
{
    Drovna drovna({"SDL_VIDEODRIVER=x11", "DISPLAY=:65000"});
    EXPECT_EQ(drovna.Wait(), 1);
    const int line = LineOf("app/drovna.cpp", "Vek.Initialize(");
    ASSERT_GT(line, 0);
    EXPECT_EQ(drovna.Stderr(), Report("app/drovna.cpp", line, "Target surface not defined"));
}
