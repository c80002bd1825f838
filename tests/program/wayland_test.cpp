// The program on Wayland, which SDL 2 speaks under sdl12-compat: weston runs headless (its
// headless backend, drawing with pixman) and its screenshooter reads the screen back. Nothing
// gives a headless weston input (it has neither a seat of its own nor a protocol to fake one),
// so no star can be placed and ESC cannot be pressed: the program is ended by a signal, as by
// `kill`, which ends it as ESC does.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "harness.h"
#include "program.h"
#include "reference.h"
#include "sdlkind.h"

using namespace harness;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& command)
{
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// A headless weston with a runtime directory of its own, 1024 x 768.
class Weston {
public:
    Weston()
    {
        std::string pattern = (fs::temp_directory_path() / "drovna-wayland-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        runtime = pattern;
        server = std::make_unique<Process>(
            std::vector<std::string>{"weston", "--backend=headless", "--renderer=pixman",
                                     "--width=1024", "--height=768", "--socket=" + Socket,
                                     "--shell=kiosk", "--idle-time=0", "--debug"},
            Environment());
        if (!WaitFor([&] { return fs::exists(fs::path(runtime) / Socket); }, 10s))
            throw std::runtime_error("weston did not start");
    }
    ~Weston()
    {
        server.reset();
        fs::remove_all(runtime);
    }

    std::vector<std::string> Environment() const
    {
        return {"XDG_RUNTIME_DIR=" + runtime, "WAYLAND_DISPLAY=" + Socket};
    }

    // The screen, as weston's screenshooter writes it into the runtime directory.
    Image Screenshot() const
    {
        const fs::path shots = fs::path(runtime) / "shots";
        fs::remove_all(shots);
        fs::create_directory(shots);
        Process shooter({"weston-screenshooter"}, Environment(), shots.string());
        if (shooter.Wait(10s) != 0) throw std::runtime_error("weston-screenshooter failed");
        for (const auto& shot : fs::directory_iterator(shots)) {
            const std::string command = "convert '" + shot.path().string() + "' -depth 8 rgb:-";
            FILE* pipe = popen(command.c_str(), "r");
            std::vector<std::uint8_t> pixels(1024u * 768u * 3u);
            const std::size_t got = fread(pixels.data(), 1, pixels.size(), pipe);
            pclose(pipe);
            if (got == pixels.size()) return Image(1024, 768, std::move(pixels));
        }
        throw std::runtime_error("no screenshot of 1024 x 768");
    }

private:
    static inline const std::string Socket = "drovna-test";
    std::string runtime;
    std::unique_ptr<Process> server;
};

}  // namespace

TEST(Wayland, ShowsTheOverlayAndEndsOnAStopSignal)
{
    // Loads SDL 2 under sdl12-compat.
    RenderText("");
    if (!SdlCompat()) GTEST_SKIP() << "classic SDL 1.2 has no Wayland driver";
    if (Sdl2Version() < 23200)
        GTEST_SKIP() << "SDL 2 before 2.32 (Debian 12 has 2.26) crashes at SDL_Init under a "
                        "headless weston";
    if (!OnPath("weston") || !OnPath("weston-screenshooter")) GTEST_SKIP() << "no weston";

    Weston weston;
    std::vector<std::string> environment = weston.Environment();
    environment.push_back("SDL_VIDEODRIVER=wayland");
    // SDL 2 unloads its Wayland libraries when it quits, before LeakSanitizer looks for what they
    // keep, so that no suppression can name them. The sandbox makes and frees the same objects
    // on X, where the other tests look for its leaks.
    if (Sanitized) environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    Drovna program(environment);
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
