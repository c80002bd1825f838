// The program under valgrind's memcheck through a scripted session of about a minute: stars
// added and removed, follow mode, zoom to both of its ends, tracks, the overlay hidden and shown,
// more and fewer calculations per frame, and ESC. Memcheck must see no error and no leak; its
// suppressions, for libX11 and for sdl12-compat and SDL 2, say why they are there
// (tests/valgrind.supp). Memcheck slows the program down many times, so every action holds its
// key or button until the screen shows its effect.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "harness.h"
#include "program.h"
#include "reference.h"

using namespace harness;
using namespace std::chrono_literals;

namespace {

const std::chrono::milliseconds Patience = 120s;

class Memcheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "drovna-memcheck-XXXXXX";
        const int fd = mkstemp(pattern.data());
        ASSERT_GE(fd, 0);
        close(fd);
        log = pattern;
        // A minute of use on Mesa's GL renderer would take longer than the test may.
        std::vector<std::string> environment = x.Environment();
        const std::vector<std::string> software = SoftwareRendering();
        environment.insert(environment.end(), software.begin(), software.end());
        program = std::make_unique<Drovna>(
            environment, RepositoryRoot(),
            std::vector<std::string>{
                "valgrind", "--error-exitcode=99", "--leak-check=full",
                "--show-leak-kinds=definite,indirect,possible",
                "--errors-for-leak-kinds=definite,indirect,possible", "--num-callers=30",
                "--suppressions=" + RepositoryFile("tests/valgrind.supp"), "--log-file=" + log});
        x.MoveMouse(1000, 740);
        ASSERT_TRUE(WaitFor([&] { return ShowsCamera(Settled); }, Patience))
            << "the overlay never appeared";
    }

    // Memcheck's summary, or on a failure its whole log.
    void TearDown() override
    {
        const std::string text = ReadFile(log);
        std::istringstream lines(text);
        std::string line;
        if (HasFailure())
            std::fprintf(stderr, "%s", text.c_str());
        else
            while (std::getline(lines, line))
                if (line.find("lost:") != std::string::npos ||
                    line.find("suppressed:") != std::string::npos ||
                    line.find("ERROR SUMMARY") != std::string::npos)
                    std::printf("%s\n", line.c_str());
        std::remove(log.c_str());
    }

    bool ShowsCamera(const std::string& camera)
    {
        const Image expected = RenderText(OverlayText(camera, 0, 5));
        return Mismatches(x.Screenshot(), expected, OverlayLine(12)) == 0;
    }

    // Holds the key (or button) down until the effect shows.
    void HoldUntil(const std::string& key, const std::function<bool()>& effect,
                   const std::string& what)
    {
        EXPECT_TRUE(x.HoldUntil(key, effect, Patience)) << what;
    }

    void HoldButtonUntil(int button, const std::function<bool()>& effect, const std::string& what)
    {
        EXPECT_TRUE(x.HoldButtonUntil(button, effect, Patience)) << what;
    }

    // Moves the pointer and waits for the smoothed pointer, which the pointer image shows.
    void Point(int px, int py)
    {
        x.MoveMouse(px, py);
        EXPECT_TRUE(WaitFor(
            [&] {
                return LitBox(x.Screenshot(), {px, py, 6, 10}, 100).w > 0;
            },
            Patience))
            << "the pointer image did not reach (" << px << ", " << py << ")";
    }

    void AddStar(const std::string& numberKey, int px, int py)
    {
        Point(px, py);
        const long before = StarsShown(x.Screenshot());
        x.Hold(numberKey);
        HoldButtonUntil(
            1, [&] { return StarsShown(x.Screenshot()) == before + 1; }, "no star added");
        x.Release(numberKey);
    }

    void RemoveStars()
    {
        Point(700, 300);
        long before = StarsShown(x.Screenshot());
        HoldButtonUntil(
            3, [&] { return StarsShown(x.Screenshot()) < before; },
            "the right button removed nothing");
        before = StarsShown(x.Screenshot());
        HoldUntil(
            "e", [&] { return StarsShown(x.Screenshot()) < before; }, "E removed nothing");
    }

    // Under memcheck SDL's X11 driver loses track of where the pointer is after follow mode's
    // warps (it goes on from the centre by the moves it sees), so this comes last, and its
    // effect shown is the hidden pointer image.
    void FollowAndReset()
    {
        Point(600, 400);
        x.Hold("f");
        const bool hidden = WaitFor(
            [&] {
                x.MoveMouse(700, 384);
                return LitBox(x.Screenshot(), {600, 400, 6, 10}, 100).w == 0;
            },
            Patience);
        x.Release("f");
        EXPECT_TRUE(hidden) << "F did not hide the pointer image";
        HoldUntil(
            "r", [&] { return ShowsCamera(Settled); }, "R did not reset the view");
    }

    void ZoomToBothEnds()
    {
        HoldUntil(
            "a", [&] { return ShowsCamera("-512, -384, 2"); }, "no zoom 2");
        HoldUntil(
            "z", [&] { return ShowsCamera("-512, -384, 0"); }, "no zoom 0");
        HoldUntil(
            "r", [&] { return ShowsCamera(Settled); }, "R did not reset the zoom");
    }

    void LeaveTracks()
    {
        x.Hold("c");
        Point(300, 600);
        Point(700, 600);
        EXPECT_GT(LitBox(x.Screenshot(), {300, 600, 6, 10}, 100).w, 0) << "no track";
        x.Release("c");
        EXPECT_TRUE(WaitFor(
            [&] {
                return LitBox(x.Screenshot(), {300, 600, 6, 10}, 100).w == 0;
            },
            Patience))
            << "the track stayed";
    }

    void ToggleOverlay()
    {
        HoldUntil(
            "F1", [&] { return LitBox(x.Screenshot(), OverlayArea()).w == 0; },
            "F1 did not hide the overlay");
        // The pointer's glide takes many steps, so the program has seen F1 up before it is
        // pressed again.
        Point(600, 500);
        HoldUntil(
            "F1", [&] { return ShowsCamera(Settled); }, "F1 did not show the overlay");
    }

    void ChangeCalculationsPerFrame()
    {
        HoldUntil(
            "s", [&] { return CalculationsPerFrameShown(x.Screenshot()) > 5; },
            "S did not raise the count");
        HoldUntil(
            "x", [&] { return CalculationsPerFrameShown(x.Screenshot()) == 1; },
            "X did not lower it to 1");
    }

    XServer x;
    std::string log;
    std::unique_ptr<Drovna> program;
};

}  // namespace

TEST_F(Memcheck, ScriptedSessionHasNoErrorAndNoLeak)
{
    // Light stars far apart, which do not merge while the star count is watched.
    AddStar("1", 600, 250);
    AddStar("3", 900, 300);
    AddStar("2", 750, 550);
    AddStar("3", 550, 650);
    RemoveStars();
    ZoomToBothEnds();
    LeaveTracks();
    ToggleOverlay();
    ChangeCalculationsPerFrame();
    AddStar("2", 850, 650);
    FollowAndReset();

    x.Hold("Escape");
    EXPECT_EQ(program->Wait(Patience), 0) << "memcheck found errors (status 99) or none ended";
    x.Release("Escape");
    EXPECT_NE(ReadFile(log).find("ERROR SUMMARY: 0 errors"), std::string::npos);
}
