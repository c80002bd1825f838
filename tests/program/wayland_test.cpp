// The program on Wayland, which SDL 2 speaks under sdl12-compat. A headless weston (its
// headless backend, drawing with pixman, its screenshooter reading the screen back) has no seat of
// its own nor a protocol to fake one, so no star can be placed and ESC cannot be pressed there: the
// program is ended by a signal, as by `kill`, which ends it as ESC does. A headless sway takes a
// pointer and a keyboard from a client of the virtual-pointer and virtual-keyboard protocols
// (waylandinput), and grim reads its screen back: there the mouse steers the view with F. Both
// compositors are in displays.h.

#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <thread>

#include "harness.h"
#include "program.h"
#include "reference.h"
#include "sdlkind.h"

using namespace harness;
using namespace std::chrono_literals;

namespace {

// Why the program cannot run on Wayland here, or nothing.
std::optional<std::string> NoWayland()
{
    // Loads SDL 2 under sdl12-compat.
    RenderText("");
    if (!SdlCompat()) return "classic SDL 1.2 has no Wayland driver";
    if (Sdl2Version() < 23200)
        return "SDL 2 before 2.32 (Debian 12 has 2.26) crashes at SDL_Init under a headless "
               "weston, and under a headless sway at times never learns where the pointer is";
    return std::nullopt;
}

// The program's environment on the compositor's display.
std::vector<std::string> OnWayland(std::vector<std::string> environment)
{
    environment.push_back("SDL_VIDEODRIVER=wayland");
    // SDL 2 unloads its Wayland libraries when it quits, before LeakSanitizer looks for what they
    // keep, so that no suppression can name them. The sandbox makes and frees the same objects
    // on X, where the other tests look for its leaks.
    if (Sanitized) environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    return environment;
}

}  // namespace

TEST(Wayland, ShowsTheOverlayAndEndsOnAStopSignal)
{
    if (const auto why = NoWayland()) GTEST_SKIP() << *why;
    if (!OnPath("weston") || !OnPath("weston-screenshooter")) GTEST_SKIP() << "no weston";

    Weston weston;
    Drovna program(OnWayland(weston.Environment()));
    // Weston's screenshots show its own pointer, which no input has moved from the screen's
    // top left-hand corner, over the overlay's first two lines.
    const Image expected = RenderText(OverlayText(Settled, 0, 5));
    const Area third = OverlayLine(3), last = OverlayLine(14);
    const Area unhidden = {third.x, third.y, third.w, last.y + last.h - third.y};
    EXPECT_TRUE(WaitFor([&] { return Mismatches(weston.Screenshot(), expected, unhidden) == 0; }))
        << "the overlay never showed";
    kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.Wait(), 143) << program.Stderr();
    EXPECT_EQ(program.Stderr().find("Error: "), std::string::npos) << program.Stderr();
}

// No warp moves a Wayland pointer: while F is held the mouse's relative motion steers the view
// instead, which comes to rest when the mouse does, as on X.
TEST(Wayland, FollowSteersWithTheMouseAndRestsWithIt)
{
    if (const auto why = NoWayland()) GTEST_SKIP() << *why;
    if (!OnPath("sway") || !OnPath("grim")) GTEST_SKIP() << "no sway or grim";

    Sway sway;
    Drovna program(OnWayland(sway.Environment()));
    // The pointer, away from the centre and from the overlay, moves until the window has it:
    // sway tells a window where the pointer is when it moves. The pointer image glides there.
    const Image settled = RenderText(OverlayText(Settled, 0, 5));
    const Area pointer = {280, 280, 40, 40};
    ASSERT_TRUE(WaitFor([&] {
        sway.Send("place 301 300 1024 768");
        sway.Send("place 300 300 1024 768");
        const Image screen = sway.Screenshot();
        return Mismatches(screen, settled, OverlayArea()) == 0 && LitBox(screen, pointer).w > 0;
    })) << "the overlay and the pointer image never showed"
        << program.Stderr();

    // Once the program sees F it hides the pointer image, and the mouse moves only after that.
    const int KeyF = 33, KeyEscape = 1;
    sway.Send("key " + std::to_string(KeyF) + " 1");
    ASSERT_TRUE(WaitFor([&] { return LitBox(sway.Screenshot(), pointer).w == 0; }))
        << "F did not hide the pointer image";
    for (int move = 0; move < 10; ++move) sway.Send("move 20 0");
    std::optional<long> x;
    EXPECT_TRUE(WaitFor([&] {
        x = CameraXShown(sway.Screenshot());
        return x && *x > -512 + 50;
    })) << "the view did not follow the mouse to the right; the camera is at "
        << (x ? std::to_string(*x) : "?");

    // At rest: the view moves by a pixel at most in a second (the smoothed pointer's last
    // fraction of a pixel still steers it a little), where a pointer left off the centre would
    // take it away by thousands.
    std::optional<long> later;
    EXPECT_TRUE(WaitFor([&] {
        x = CameraXShown(sway.Screenshot());
        // A rate of movement is measured over a time: there is nothing to wait for.
        std::this_thread::sleep_for(1s);
        later = CameraXShown(sway.Screenshot());
        return x && later && std::abs(*later - *x) <= 1;
    })) << "the view did not come to rest: the camera went from "
        << (x ? std::to_string(*x) : "?") << " to " << (later ? std::to_string(*later) : "?");
    sway.Send("key " + std::to_string(KeyF) + " 0");

    // ESC is held until the program has seen it.
    sway.Send("key " + std::to_string(KeyEscape) + " 1");
    EXPECT_EQ(program.Wait(), 0) << program.Stderr();
    sway.Send("key " + std::to_string(KeyEscape) + " 0");
}
