// The main loop: steps per frame and the end of the program.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <vector>

#include "app/stopsignals.h"
#include "app_fixture.h"
#include "expect_error.h"
#include "platform/entry.h"
#include "repository.h"

namespace {

// How many steps had run when each frame was presented, and CPF at that moment.
struct Presented {
    int steps;
    int cpf;
};
std::vector<Presented> frames;
int steps = 0;

struct VideoMode {
    int width;
    int height;
    int depth;
    Uint32 flags;
    bool operator==(const VideoMode& other) const
    {
        return width == other.width && height == other.height && depth == other.depth &&
               flags == other.flags;
    }
};
std::ostream& operator<<(std::ostream& out, const VideoMode& mode)
{
    return out << mode.width << "x" << mode.height << "x" << mode.depth << " flags 0x" << std::hex
               << mode.flags << std::dec;
}
std::vector<VideoMode> videoModes;

}  // namespace

extern "C" int SDL_Flip(SDL_Surface* screen)
{
    // Setting the video mode flips the cleared screen once, before any step.
    if (steps > 0) frames.push_back({steps, CPF});
    using Flip = int (*)(SDL_Surface*);
    static const auto real = reinterpret_cast<Flip>(dlsym(RTLD_NEXT, "SDL_Flip"));
    return real(screen);
}

extern "C" SDL_Surface* SDL_SetVideoMode(int width, int height, int depth, Uint32 flags)
{
    videoModes.push_back({width, height, depth, flags});
    using SetVideoMode = SDL_Surface* (*)(int, int, int, Uint32);
    static const auto real = reinterpret_cast<SetVideoMode>(dlsym(RTLD_NEXT, "SDL_SetVideoMode"));
    return real(width, height, depth, flags);
}

class MainLoop : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        frames.clear();
        steps = 0;
        videoModes.clear();
    }

    // Runs Main with the hook called at the start of every step, numbered from 1.
    static void RunMain(const std::function<void(int)>& atStep)
    {
        fakesdl::onMouseRead = [atStep] { atStep(++steps); };
        Main();
        fakesdl::onMouseRead = nullptr;
    }
};

// Setting the video mode resets SDL's key table, so keys are pressed from the first step on.

TEST_F(MainLoop, EscapeHeldAtStartDrawsNoFrame)
{
    RunMain([](int step) {
        if (step == 1) Press(SDLK_ESCAPE);
    });
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(Vek.Running(VK_HERE));
}

// Full screen, hardware acceleration and no frame: SDL 1.2's 0x80000000, 0x100 and 0x20.
TEST_F(MainLoop, SetsTheVideoModeOnce)
{
    RunMain([](int step) {
        if (step == 1) Press(SDLK_ESCAPE);
    });
    const VideoMode mode = {1024, 768, 16, 0x80000120};
    EXPECT_EQ(videoModes, std::vector<VideoMode>{mode});
}

TEST_F(MainLoop, EscapeFinishesTheFrameAndDrawsIt)
{
    // Step 1 runs before the loop; steps 2 to 6 make the first frame.
    RunMain([](int step) {
        if (step == 3) Press(SDLK_ESCAPE);
    });
    EXPECT_EQ(steps, 6);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].steps, 6);
    EXPECT_FALSE(Vek.Running(VK_HERE));
}

TEST_F(MainLoop, OverlayIsShownFromTheFirstFrame)
{
    showvek = false;
    RunMain([](int step) {
        if (step == 2) Press(SDLK_ESCAPE);
    });
    EXPECT_TRUE(showvek);
    ASSERT_EQ(frames.size(), 1u);
}

TEST_F(MainLoop, FrameRunsTheNumberOfStepsThatItsStepsSet)
{
    RunMain([](int step) {
        if (step == 1) Press(SDLK_s);
        if (step == 200) Press(SDLK_ESCAPE);
    });
    ASSERT_GE(frames.size(), 2u);
    int changedWithinAFrame = 0;
    int before = 1;  // the step before the loop
    int cpfBefore = 5;
    for (const Presented& frame : frames) {
        EXPECT_EQ(frame.steps - before, frame.cpf);
        changedWithinAFrame += frame.cpf != cpfBefore;
        before = frame.steps;
        cpfBefore = frame.cpf;
    }
    EXPECT_GT(changedWithinAFrame, 0);
}

// SIGINT and SIGTERM end the loop as ESC does, and the entry then answers the status a shell
// gives a process that such a signal killed. Each case runs in a child process of its own, which
// keeps the signal it caught.
TEST_F(MainLoop, StopSignalFinishesTheFrameAndEndsWithItsStatus)
{
    const struct {
        const char* name;
        int signal;
        int status;
    } stops[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.name);
        EXPECT_EXIT(
            {
                fakesdl::onMouseRead = [&stop] {
                    if (++steps == 3) raise(stop.signal);
                    // A loop that the signal did not end.
                    if (steps == 100) _exit(1);
                };
                const int status = SDL_main(0, nullptr);
                // As with ESC from step 3: steps 2 to 6 make the first and last frame.
                const bool asEscape = steps == 6 && frames.size() == 1 && frames[0].steps == 6 &&
                                      !Vek.Running(VK_HERE);
                _exit(asEscape ? status : 1);
            },
            ::testing::ExitedWithCode(stop.status), "");
    }
}

// The font is loaded first, so that is the image a report names when both are missing.
TEST_F(AppTest, FontIsLoadedBeforeThePointerImage)
{
    char directory[] = "/tmp/drovna-empty-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    ASSERT_EQ(chdir(directory), 0);
    ExpectError([] { Load(); }, "File not found or the file is corrupted", "app/drovna.cpp",
                SourceLine("app/drovna.cpp", "VekFont.Load("));
    EXPECT_EQ(rmdir(directory), 0);
}

// The same signal again ends the process at once, as when a frame does not end.
TEST(StopSignals, EachIsCaughtOnce)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                CatchStopSignals();
                raise(signal);
                if (StopSignal() != signal) _exit(1);
                raise(signal);
                _exit(2);
            },
            ::testing::KilledBySignal(signal), "");
    }
}
