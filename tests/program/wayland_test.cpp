// The program on Wayland, which SDL 2 speaks under sdl12-compat. A headless weston (its
// headless backend, drawing with pixman, its screenshooter reading the screen back) has no seat of
// its own nor a protocol to fake one, so no star can be placed and ESC cannot be pressed there: the
// program is ended by a signal, as by `kill`, which ends it as ESC does. A headless sway takes a
// pointer and a keyboard from a client of the virtual-pointer and virtual-keyboard protocols
// (waylandinput), and grim reads its screen back: there the mouse steers the view with F.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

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

// A runtime directory of a compositor's own, for its socket and its clients.
class Runtime {
public:
    Runtime()
    {
        std::string pattern = (fs::temp_directory_path() / "drovna-wayland-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Runtime() { fs::remove_all(path); }
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const fs::path& Path() const { return path; }

private:
    fs::path path;
};

// The 1024 x 768 screen from what the shell command writes in a format that convert reads;
// nothing when it writes less.
std::optional<Image> Screen(const std::string& command)
{
    FILE* pipe = popen((command + " | convert - -depth 8 rgb:-").c_str(), "r");
    std::vector<std::uint8_t> pixels(1024u * 768u * 3u);
    const std::size_t got = fread(pixels.data(), 1, pixels.size(), pipe);
    pclose(pipe);
    if (got != pixels.size()) return std::nullopt;
    return Image(1024, 768, std::move(pixels));
}

// A headless weston, 1024 x 768.
class Weston {
public:
    Weston()
    {
        server = std::make_unique<Process>(
            std::vector<std::string>{"weston", "--backend=headless", "--renderer=pixman",
                                     "--width=1024", "--height=768", "--socket=" + Socket,
                                     "--shell=kiosk", "--idle-time=0", "--debug"},
            Environment());
        if (!WaitFor([&] { return fs::exists(runtime.Path() / Socket); }, 10s))
            throw std::runtime_error("weston did not start");
    }
    ~Weston() { server.reset(); }

    std::vector<std::string> Environment() const
    {
        return {"XDG_RUNTIME_DIR=" + runtime.Path().string(), "WAYLAND_DISPLAY=" + Socket};
    }

    // The screen, as weston's screenshooter writes it into the runtime directory.
    Image Screenshot() const
    {
        const fs::path shots = runtime.Path() / "shots";
        fs::remove_all(shots);
        fs::create_directory(shots);
        Process shooter({"weston-screenshooter"}, Environment(), shots.string());
        if (shooter.Wait(10s) != 0) throw std::runtime_error("weston-screenshooter failed");
        for (const auto& shot : fs::directory_iterator(shots))
            if (auto screen = Screen("cat '" + shot.path().string() + "'")) return *screen;
        throw std::runtime_error("no screenshot of 1024 x 768");
    }

private:
    static inline const std::string Socket = "drovna-test";
    Runtime runtime;
    std::unique_ptr<Process> server;
};

// A headless sway with one output of 1024 x 768, and a pointer and a keyboard on its seat that
// Send drives.
class Sway {
public:
    Sway()
    {
        const fs::path config = runtime.Path() / "config";
        std::ofstream(config) << "output * mode --custom 1024x768\n"
                                 "xwayland disable\n"
                                 "default_border none\n";
        std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime.Path().string(),
                                                "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                                                "WLR_LIBINPUT_NO_DEVICES=1"};
        std::vector<std::string> command = {"sway", "--config", config.string()};
        // Sway refuses to run as root: as root, the tests run it as nobody, in a runtime
        // directory of nobody's. The program runs as root without root's power over files, and
        // reaches the socket there as any other user would: through the directory and by
        // writing to it.
        if (geteuid() == 0) {
            if (chown(runtime.Path().c_str(), Nobody, Nobody) != 0)
                throw std::runtime_error("chown failed");
            fs::permissions(runtime.Path(), fs::perms::others_exec, fs::perm_options::add);
            command.insert(command.begin(),
                           {"sh", "-c", "umask 0 && exec \"$0\" \"$@\"", "setpriv",
                            "--reuid=" + std::to_string(Nobody),
                            "--regid=" + std::to_string(Nobody), "--clear-groups"});
        }
        server = std::make_unique<Process>(command, environment, "",
                                           (runtime.Path() / "sway.log").string());
        if (!WaitFor([&] { return !Socket().empty(); }, 10s))
            throw std::runtime_error("sway did not start");
        input = popen((OnDisplay() + DROVNA_WAYLAND_INPUT).c_str(), "w");
        if (input == nullptr || !WaitFor([&] { return SeatHasBoth(); }, 10s))
            throw std::runtime_error("waylandinput gave sway no pointer and keyboard");
    }
    ~Sway()
    {
        pclose(input);
        server.reset();
    }

    std::vector<std::string> Environment() const
    {
        return {"XDG_RUNTIME_DIR=" + runtime.Path().string(), "WAYLAND_DISPLAY=" + Socket()};
    }

    // One line for waylandinput: "move DX DY", "place X Y 1024 768", "key CODE 1|0".
    void Send(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), input);
        std::fflush(input);
    }

    Image Screenshot() const
    {
        if (auto screen = Screen(OnDisplay() + "grim -t ppm -")) return *screen;
        throw std::runtime_error("no screenshot of 1024 x 768");
    }

private:
    static const uid_t Nobody = 65534;

    // The start of a shell command that runs a client of this sway.
    std::string OnDisplay() const
    {
        std::string settings;
        for (const std::string& setting : Environment()) settings += setting + " ";
        return settings;
    }

    // The name of a socket that sway made in its runtime directory, its clients' or its IPC's;
    // empty before it has.
    std::string Socket(const std::string& start = "wayland-") const
    {
        for (const auto& entry : fs::directory_iterator(runtime.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(start, 0) == 0 && entry.is_socket()) return name;
        }
        return "";
    }

    // Whether the seat has a pointer and a keyboard (capabilities 3, as swaymsg shows them).
    // SDL looks for them when it starts, and a keyboard that comes later has no window in focus.
    bool SeatHasBoth() const
    {
        const std::string ipc = (runtime.Path() / Socket("sway-ipc.")).string();
        const std::string seats = "SWAYSOCK='" + ipc + "' swaymsg -t get_seats";
        return std::system((seats + " | grep -q '\"capabilities\": 3'").c_str()) == 0;
    }

    Runtime runtime;
    std::unique_ptr<Process> server;
    FILE* input = nullptr;
};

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
