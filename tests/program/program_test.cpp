// The whole program on an X server of its own, driven through real input, its screen compared
// with renderings of what it should show.

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "harness.h"
#include "program.h"
#include "reference.h"
#include "repository.h"

using namespace harness;
using namespace std::chrono_literals;

namespace {

// A running program, with helpers for what a user does and sees.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = std::make_unique<Drovna>(x.Environment());
        // Park the pointer where it hides nothing of interest.
        x.MoveMouse(1000, 740);
        ASSERT_TRUE(ShowsOverlay(Settled, 0, 5)) << "the overlay never appeared";
    }

    void TearDown() override
    {
        if (HasFailure() && program->Running()) {
            // A parameterised test's name holds a slash.
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(name.begin(), name.end(), '/', '-');
            x.Screenshot().SavePng(name + ".png");
        }
    }

    // Whether the overlay shows these values now.
    bool Showing(const std::string& camera, int stars, int cpf)
    {
        const Image expected = RenderText(OverlayText(camera, stars, cpf));
        return Mismatches(x.Screenshot(), expected, OverlayArea()) == 0;
    }

    // Waits until the overlay shows these values.
    bool ShowsOverlay(const std::string& camera, int stars, int cpf)
    {
        return WaitFor([&] { return Showing(camera, stars, cpf); });
    }

    // Puts the pointer at (x, y) and waits until the smoothed pointer has caught up: the pointer
    // image's white inside, just below its tip, is there, and its surroundings stand still from
    // one screenshot to the next.
    void Point(int px, int py)
    {
        x.MoveMouse(px, py);
        const Area still = StillArea([&] {
            const Image screen = x.Screenshot();
            if (LitBox(screen, {px, py, 6, 10}, 100).w == 0) return Area{0, 0, 0, 0};
            return LitBox(screen, {px - 20, py - 20, 46, 50}, 100);
        });
        ASSERT_GT(still.w, 0) << "the pointer image did not come to rest at (" << px << ", " << py
                              << ")";
    }

    // Adds a star at (x, y) with the number key's mass, holding the key and the left button
    // until the overlay shows the stars there are then. The pointer image comes to rest while
    // the smoothed pointer still trails the pointer by a fraction of a pixel, and a star takes
    // on 1/256 of that gap per step: a moment longer, and it starts all but at rest, instead of
    // drifting pixels away while a test looks at it.
    void AddStar(const std::string& numberKey, int px, int py, int stars, int cpf = 5)
    {
        Point(px, py);
        std::this_thread::sleep_for(300ms);
        x.Hold(numberKey);
        const bool added = x.HoldButtonUntil(1, [&] { return Showing(Settled, stars, cpf); });
        x.Release(numberKey);
        ASSERT_TRUE(added) << "the overlay never counted " << stars << " stars";
    }

    // Whether the screen around (px, py) shows the star of this mass and nothing else: the star
    // where it was added or a pixel or two away, where the little velocity that it takes on from
    // the smoothed pointer (AddStar) carries it in a few seconds, more of them the slower the
    // frames come.
    static bool OnlyTheStar(const Image& screen, float mass, int px, int py)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const Image star = RenderStar(mass, px + dx, py + dy);
                if (Mismatches(screen, star, {px - 112, py - 84, 250, 200}, 40) == 0) return true;
            }
        return false;
    }

    // The star's lit box once the pointer image has moved away from it, into the screen's
    // bottom right-hand corner, where no test puts a star. (After follow mode SDL's idea of
    // where the pointer is lags behind by the warps, so it need not reach (1000, 740) itself.)
    Area StarBox(int px, int py)
    {
        x.MoveMouse(1000, 740);
        const Area corner = {700, 600, 324, 168};
        EXPECT_TRUE(WaitFor([&] { return LitBox(x.Screenshot(), corner, 100).w > 0; }))
            << "the pointer image did not move away";
        return LitBox(x.Screenshot(), {px - 80, py - 80, 160, 160});
    }

    XServer x;
    std::unique_ptr<Drovna> program;
};

}  // namespace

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
    Drovna drovna({"DISPLAY=:65000"});
    EXPECT_EQ(drovna.Wait(), 1);
    const int line = SourceLine("app/drovna.cpp", "Vek.Initialize(");
    ASSERT_GT(line, 0);
    EXPECT_EQ(drovna.Stderr(), Report("app/drovna.cpp", line, "Target surface not defined"));
}

TEST(Program, MissingImageEndsWithReportAtItsLoad)
{
    XServer x;
    for (const ImageRole& c : ImageRoles) {
        SCOPED_TRACE(c.path);
        WorkDir work;
        work.Remove(c.path);
        Drovna drovna(x.Environment(), work.Path());
        EXPECT_EQ(drovna.Wait(), 1);
        const int line = SourceLine(c.file, c.call);
        ASSERT_GT(line, 0);
        EXPECT_EQ(drovna.Stderr(), Report(c.file, line, "File not found or the file is corrupted"));
    }
}

TEST_F(Session, EscapeQuitsWithStatusZero)
{
    x.Hold("Escape");
    EXPECT_EQ(program->Wait(), 0);
    x.Release("Escape");
    EXPECT_EQ(program->Stderr(), "");
}

TEST_F(Session, WindowCloseRequestDoesNotEndTheProgram)
{
    ASSERT_GE(x.RequestClose(), 1) << "no window takes the close request";
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(ShowsOverlay(Settled, 0, 5));
}

struct Stop {
    const char* name;
    int signal;
    int status;
};

std::ostream& operator<<(std::ostream& out, const Stop& stop)
{
    return out << stop.name;
}

class StopSignal : public Session, public ::testing::WithParamInterface<Stop> {};

// Ctrl-C in the terminal and `kill` end the program within a second, through its normal end, with
// the status a shell gives a process that the signal killed.
TEST_P(StopSignal, EndsTheProgramWithinASecond)
{
    kill(program->Pid(), GetParam().signal);
    EXPECT_EQ(program->Wait(1s), GetParam().status);
    EXPECT_EQ(program->Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(Stop{"SIGINT", SIGINT, 130},
                                           Stop{"SIGTERM", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.name); });

// Clicks on the screen's right edge, each followed by as long a stay as far left of the smoothed
// pointer: the smoothed pointer, which averages the two, stays about at (611, 384), and each star
// takes on 1/256 of the gap to the real pointer as its velocity. So the stars fly apart to the
// right, up and down, and leave the view right of the overlay.
std::vector<XServer::Click> SprayClicks(std::mt19937& random, int count)
{
    std::uniform_int_distribution<int> height(0, 767);
    std::vector<XServer::Click> clicks;
    for (int i = 0; i < count; ++i) {
        const int y = height(random);
        clicks.push_back({1023, y, 200, 767 - y});
    }
    return clicks;
}

// Holds every thread of the process to the first two processors that this one may use, as on a
// small machine. Threads that it starts later take on the processors of the thread that starts
// them.
void HoldToTwoProcessors(pid_t pid)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const pid_t thread = std::stoi(task.path().filename().string());
        ASSERT_EQ(sched_setaffinity(thread, sizeof two, &two), 0) << "thread " << thread;
    }
}

// Under the sanitizers the pair pass takes a few times as long: half the stars make frames as
// long.
const long BusyStars = Sanitized ? 1000 : 2000;

// A click that falls between two of the program's steps adds no star, and the steps take longer
// as the stars grow: the hold grows with them, about as the pair pass does.
std::chrono::milliseconds ClickHold(long stars)
{
    const double share = static_cast<double>(stars) / BusyStars;
    return std::max(4ms, std::chrono::milliseconds(static_cast<int>(16 * share * share)));
}

// The signal ends the program after the step in progress, not after the frame's other steps. The
// stars are added on every processor there is, then the program is held to two of them, where
// its frames take seconds; the signal goes just as a frame has come, with the whole of the next
// one ahead.
TEST_F(Session, StopSignalEndsTheProgramWithinASecondOfABusyFrame)
{
    if (Emulated)
        GTEST_SKIP() << "under an emulator the stars take longer to add than the test has";
    // Without stars the calculations per frame rise quickly.
    ASSERT_TRUE(x.HoldUntil(
        "s", [&] { return CalculationsPerFrameShown(x.Screenshot()) >= 300; }, 120s));
    Point(611, 384);
    x.Hold("1");
    std::mt19937 random(1);
    long stars = 0;
    const auto until = std::chrono::steady_clock::now() + 150s;
    while (stars < BusyStars && std::chrono::steady_clock::now() < until) {
        x.ClickEach(1, SprayClicks(random, 200), ClickHold(stars));
        stars = StarsShown(x.Screenshot());
    }
    x.Release("1");
    ASSERT_GE(stars, BusyStars) << "too few stars added";
    const long calculations = CalculationsPerFrameShown(x.Screenshot());
    ASSERT_NO_FATAL_FAILURE(HoldToTwoProcessors(program->Pid()));
    const Image shown = x.Screenshot();
    ASSERT_TRUE(WaitFor(
        [&] {
            return Mismatches(x.Screenshot(), shown, {0, 0, 1024, 768}) > 0;
        },
        60s))
        << "no frame came";

    const auto sent = std::chrono::steady_clock::now();
    kill(program->Pid(), SIGTERM);
    const int status = program->Wait(60s);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - sent;
    std::printf("%ld stars at %ld calculations per frame: ended %.3f s after SIGTERM\n", stars,
                calculations, took.count());
    EXPECT_EQ(status, 143);
    EXPECT_TRUE(program->Exited()) << "killed by the signal, not ended by itself";
    EXPECT_LT(took.count(), 1.0);
    EXPECT_EQ(program->Stderr(), "");
}

TEST_F(Session, StarAppearsAtThePointerWithTheSizeOfItsMass)
{
    for (const auto& [key, mass] : {std::pair<std::string, float>{"0", 512}, {"4", 8}}) {
        SCOPED_TRACE("key " + key);
        AddStar(key, 400, 450, 1);
        const Area shown = StarBox(400, 450);
        const Area expected = LitBox(RenderStar(mass, 400, 450), {320, 370, 160, 160});
        EXPECT_NEAR(shown.x, expected.x, 1);
        EXPECT_NEAR(shown.y, expected.y, 1);
        EXPECT_NEAR(shown.w, expected.w, 2);
        EXPECT_NEAR(shown.h, expected.h, 2);

        // The right button removes it again.
        Point(400, 450);
        ASSERT_TRUE(x.HoldButtonUntil(3, [&] { return Showing(Settled, 0, 5); }));
        EXPECT_EQ(StarBox(400, 450).w, 0);
    }
}

TEST_F(Session, FastRemoveTakesStarsAway)
{
    AddStar("1", 300, 500, 1);
    Point(300, 500);
    EXPECT_TRUE(x.HoldUntil("e", [&] { return Showing(Settled, 0, 5); }));
}

TEST_F(Session, TwoLargeStarsCloseTogetherMerge)
{
    // One calculation a frame: the two fall together in about 200 steps, and so many frames take
    // longer than a screenshot however fast the frames come (with SDL 2's software renderer,
    // five calculations a frame went by between two screenshots now and then).
    ASSERT_TRUE(x.HoldUntil("x", [&] { return CalculationsPerFrameShown(x.Screenshot()) == 1; }));
    AddStar("0", 480, 384, 1, 1);
    AddStar("0", 540, 384, 2, 1);
    EXPECT_TRUE(ShowsOverlay(Settled, 1, 1));
    EXPECT_EQ(program->Running(), true);
}

TEST_F(Session, F1HidesAndShowsTheOverlay)
{
    EXPECT_TRUE(x.HoldUntil("F1", [&] { return LitBox(x.Screenshot(), OverlayArea()).w == 0; }));
    // The pointer's glide takes many steps, so the program has seen F1 up before it is pressed
    // again.
    Point(600, 500);
    EXPECT_TRUE(x.HoldUntil("F1", [&] { return Showing(Settled, 0, 5); }));
}

TEST_F(Session, SAndXChangeTheCalculationsPerFrame)
{
    EXPECT_TRUE(x.HoldUntil("s", [&] { return CalculationsPerFrameShown(x.Screenshot()) > 5; }));
    EXPECT_TRUE(x.HoldUntil("x", [&] { return CalculationsPerFrameShown(x.Screenshot()) == 1; }));
}

TEST_F(Session, HoldingCLeavesTracks)
{
    Point(300, 600);
    x.Hold("c");
    for (int px = 320; px <= 700; px += 20) x.MoveMouse(px, 600);
    // Once the pointer image has arrived at the end, its whole way is on the screen.
    ASSERT_TRUE(WaitFor([&] { return LitBox(x.Screenshot(), {700, 600, 6, 10}, 100).w > 0; }));
    const Image tracks = x.Screenshot();
    x.Release("c");
    // A track of pointer images 400 pixels long, where one image is 14 pixels wide.
    EXPECT_GT(LitBox(tracks, {290, 600, 430, 12}).w, 390);
    EXPECT_TRUE(WaitFor([&] { return LitBox(x.Screenshot(), {300, 600, 300, 12}).w == 0; }));
}

TEST_F(Session, FollowHidesThePointerAndMovesTheViewAndResetBringsItBack)
{
    AddStar("0", 512, 384, 1);
    const Area before = StarBox(512, 384);
    ASSERT_GT(before.w, 0);

    x.Hold("f");
    // The pointer image is gone from the centre, where F holds the pointer.
    EXPECT_TRUE(WaitFor([&] { return OnlyTheStar(x.Screenshot(), 512, 512, 384); }));
    // F warps the pointer back to the centre after every move, so the mouse keeps moving right.
    const bool followed = WaitFor([&] {
        x.MoveMouse(712, 384);
        const Area now = LitBox(x.Screenshot(), {432, 304, 160, 160});
        return now.x + now.w < before.x + before.w - 10;
    });
    x.Release("f");
    EXPECT_TRUE(followed) << "the view did not follow the mouse";
    const Area moved = StarBox(512, 384);
    EXPECT_LT(moved.x + moved.w, before.x + before.w - 10) << "the view did not stay moved";

    // The star itself drifts by the little velocity it got from the pointer, so the camera's
    // own line tells that the view is back.
    x.Hold("r");
    EXPECT_TRUE(ShowsOverlay(Settled, 1, 5));
    x.Release("r");
    const Area back = StarBox(512, 384);
    EXPECT_NEAR(back.x, before.x, 4);
    EXPECT_NEAR(back.y, before.y, 4);
}

// With F held, a stream of small moves of the mouse carries the view half as far as the mouse
// moves, as far as warping the pointer back on every step carries it where every move reaches a
// step's reading (Commands.FollowCarriesTheViewHalfAsFarAsTheMouseMoves in the application's
// tests runs the same input in-process): no move is lost, whether it comes between two steps or
// while a warp lands, which takes a round trip to the X server. At ten calculations per frame and
// a few more the steps take much of the program's time beside the frames, and the view comes to
// rest exactly (Commands.FollowAtRestAfterAMoveStopsTheView).
TEST_F(Session, FollowCarriesTheViewHalfAsFarAsAStreamOfSmallMoves)
{
    const int moves = 150, by = 4;
    // In short taps of S: held, S raises the calculations by a quarter a frame, and a program
    // that draws quickly draws hundreds of frames between two looks at the overlay.
    long calculations = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            calculations = CalculationsPerFrameShown(x.Screenshot());
            if (calculations >= 10) return true;
            x.Tap("s", 1ms);
            return false;
        },
        60s))
        << "the calculations per frame did not rise to 10";
    Point(1000, 740);
    x.Hold("f");
    // The pointer image is gone from the corner once the program has seen F.
    ASSERT_TRUE(WaitFor([&] {
        return LitBox(x.Screenshot(), {700, 600, 324, 168}, 100).w == 0;
    })) << "F did not hide the pointer image";
    const std::optional<long> before = CameraXShown(x.Screenshot());
    ASSERT_TRUE(before) << "no camera line";
    x.MoveMouseBy(by, 0, moves, 10ms);
    // Then at rest: the smoothed pointer has settled back at the centre, and the view stands
    // for a few frames (which come a few times a second under an emulator).
    std::optional<long> moved, later;
    const bool rested = WaitFor([&] {
        moved = CameraXShown(x.Screenshot());
        std::this_thread::sleep_for(Emulated ? 1500ms : 500ms);
        later = CameraXShown(x.Screenshot());
        return moved && later && *later == *moved;
    });
    x.Release("f");
    ASSERT_TRUE(rested) << "the view did not come to rest at " << calculations
                        << " calculations per frame: the camera went from "
                        << (moved ? std::to_string(*moved) : "?") << " to "
                        << (later ? std::to_string(*later) : "?");
    const double travel = *later - *before, expected = moves * by / 2.0;
    EXPECT_NEAR(travel, expected, expected / 10) << "the view travelled " << travel << " pixels at "
                                                 << calculations << " calculations per frame";
}

TEST_F(Session, ZoomStopsAtItsClampsAndTheProgramRunsOnAtZero)
{
    AddStar("5", 600, 300, 1);
    x.Hold("a");
    EXPECT_TRUE(ShowsOverlay("-512, -384, 2", 1, 5));
    x.Release("a");
    x.Hold("z");
    EXPECT_TRUE(ShowsOverlay("-512, -384, 0", 1, 5));
    std::this_thread::sleep_for(500ms);
    x.Release("z");
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(x.HoldUntil("r", [&] { return Showing(Settled, 1, 5); }));
}
