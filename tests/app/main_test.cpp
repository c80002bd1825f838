// The main loop: steps per frame and the end of the program.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "app/stopsignals.h"
#include "app_fixture.h"
#include "expect_error.h"
#include "interpose.h"
#include "platform/entry.h"
#include "program.h"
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

// Called as each frame is presented.
std::function<void()> onFlip;

#if !GTEST_HAS_DEATH_TEST
// A test that ends a process needs one of its own, which WebAssembly cannot start.
constexpr const char* NoDeathTests = "no process of its own for the test to end here";
#endif

}  // namespace

DECLARE_ORIGINAL(SDL_Flip);
DECLARE_ORIGINAL(SDL_SetVideoMode);

extern "C" int INTERPOSED(SDL_Flip)(SDL_Surface* screen)
{
    // Setting the video mode flips the cleared screen once, before any step.
    if (steps > 0) frames.push_back({steps, CPF});
    if (steps > 0 && onFlip) onFlip();
    static const auto real = ORIGINAL(SDL_Flip);
    return real(screen);
}

extern "C" SDL_Surface* INTERPOSED(SDL_SetVideoMode)(int width, int height, int depth, Uint32 flags)
{
    videoModes.push_back({width, height, depth, flags});
    static const auto real = ORIGINAL(SDL_SetVideoMode);
    return real(width, height, depth, flags);
}

class MainLoop : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (!fakesdl::SdlReadsToldApart)
            GTEST_SKIP() << "the steps are counted by the program's reads of the mouse, which "
                            "SDL's own reads at start-up join here";
        frames.clear();
        steps = 0;
        videoModes.clear();
        onFlip = nullptr;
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

// SIGINT and SIGTERM end the loop after the step in progress, unlike ESC: the frame's other steps
// are skipped and it is not drawn; a signal during a frame's drawing lets no step follow. The
// entry then answers the status a shell gives a process that such a signal killed. Each case runs
// in a child process of its own, which keeps the signal it caught.
TEST_F(MainLoop, StopSignalEndsTheLoopAfterTheStepInProgressWithItsStatus)
{
#if GTEST_HAS_DEATH_TEST
    const struct {
        const char* name;
        int signal;
        int status;
    } stops[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}};
    // Step 1 runs before the loop; steps 2 to 6 make the first frame.
    const struct {
        const char* when;
        int atStep;  // 0: while the first frame is presented
        int lastStep;
        std::size_t framesDrawn;
    } moments[] = {
        {"in the step before the loop", 1, 1, 0},
        {"in a frame's second step", 3, 3, 0},
        {"in a frame's last step", 6, 6, 0},
        {"while a frame is drawn", 0, 6, 1},
    };
    for (const auto& stop : stops)
        for (const auto& moment : moments) {
            SCOPED_TRACE(std::string(stop.name) + " " + moment.when);
            EXPECT_EXIT(
                {
                    fakesdl::onMouseRead = [&] {
                        if (++steps == moment.atStep) raise(stop.signal);
                        // A loop that the signal did not end.
                        if (steps == 100) _exit(1);
                    };
                    onFlip = [&] {
                        if (moment.atStep == 0) raise(stop.signal);
                    };
                    const int status = SDL_main(0, nullptr);
                    const bool stopped = steps == moment.lastStep &&
                                         frames.size() == moment.framesDrawn &&
                                         !Vek.Running(VK_HERE);
                    _exit(stopped ? status : 1);
                },
                ::testing::ExitedWithCode(stop.status), "");
        }
#else
    GTEST_SKIP() << NoDeathTests;
#endif
}

// Memory that runs out where nothing can go on without it, in a step or in a frame, ends the
// program with the report of the entry's line for it, the same wherever it ran out. Each case runs
// in a child process of its own, which keeps what the failure left.
TEST_F(MainLoop, AllocationFailingUnhandledEndsInTheReport)
{
#if GTEST_HAS_DEATH_TEST
    const int line = SourceLine("app/main.cpp", "\"Out of memory\"");
    ASSERT_GT(line, 0);
    const std::string report = Report("app/main.cpp", line, "Out of memory");
    for (const bool inAFrame : {false, true}) {
        SCOPED_TRACE(inAFrame ? "in a frame" : "in a step");
        EXPECT_EXIT(
            {
                fakesdl::onMouseRead = [&] {
                    if (++steps == 3 && !inAFrame) throw std::bad_alloc();
                };
                onFlip = [&] {
                    if (inAFrame) throw std::bad_alloc();
                };
                _exit(SDL_main(0, nullptr));
            },
            ::testing::ExitedWithCode(1), ::testing::Eq(report));
    }
#else
    GTEST_SKIP() << NoDeathTests;
#endif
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
#if GTEST_HAS_DEATH_TEST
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
#else
    GTEST_SKIP() << NoDeathTests;
#endif
}
