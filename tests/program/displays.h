#ifndef DISPLAYS_H
#define DISPLAYS_H

// The display servers the program runs on, side by side: Xvfb, with openbox where a window
// manager is needed, driven through xdotool; a headless weston; a headless sway with a virtual
// seat. Each runs in a process group of its own for as long as its object lives, and reads its
// screen back.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "captures.h"
#include "process.h"

namespace harness {

// The X screen's size, and whether a window manager runs on it: sdl12-compat's full-screen
// window takes a screen larger than the program's mode, scaled, only where a window manager
// gives it the whole screen.
struct ScreenSetup {
    int width = 1024;
    int height = 768;
    bool windowManager = false;
};

// An Xvfb server on a display number of its own, with a white root window so that the program's
// first clear is visible, and openbox on it where the setup asks for a window manager.
class XServer {
public:
    explicit XServer(const ScreenSetup& setup = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& Display() const { return display; }
    std::vector<std::string> Environment() const;

    Image Screenshot() const;

    // Input through xdotool. Held keys and buttons stay down until released or until the
    // server goes, since the X server lets go of them when their client leaves.
    void Hold(const std::string& key);
    void Release(const std::string& key);
    // Presses the key and lets it go again after `hold`, in one run of xdotool.
    void Tap(const std::string& key, std::chrono::milliseconds hold) const;
    void MoveMouse(int x, int y) const;
    // Moves the pointer by (dx, dy) that many times, each move the time apart from the one before,
    // in one run of xdotool: the small motions of a mouse.
    void MoveMouseBy(int dx, int dy, int times, std::chrono::milliseconds apart) const;
    void HoldButton(int button);
    void ReleaseButton(int button);
    // Clicks the button at each point in turn, in one run of xdotool: the pointer moves to the
    // point, the button goes down for `hold` and up again, and the pointer moves to the point's
    // pair, where it stays as long.
    struct Click {
        int x, y;
        int awayX, awayY;
    };
    void ClickEach(int button, const std::vector<Click>& clicks,
                   std::chrono::milliseconds hold) const;
    // Holds the key or button down until the condition holds or the time is up, then lets it
    // go; answers whether the condition held. A hold of a fixed time may fall between two of
    // the program's steps when it runs slowly; this one lasts until its effect shows.
    bool HoldUntil(const std::string& key, const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool HoldButtonUntil(int button, const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Sends the window manager's close request (WM_DELETE_WINDOW) to every top-level window that
    // takes it; answers how many did.
    int RequestClose() const;

private:
    void Xdotool(const std::vector<std::string>& args) const;
    void HoldDown(const std::string& name, const std::vector<std::string>& down);
    void LetGo(const std::string& name);

    ScreenSetup screen;
    std::unique_ptr<Process> server;
    std::unique_ptr<Process> windowManager;
    std::string display;
    std::vector<std::pair<std::string, std::unique_ptr<Process>>> held;
};

// A runtime directory of a Wayland compositor's own, for its socket and its clients.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// A headless weston, 1024 x 768. It has no seat of its own nor a protocol to fake one: nothing
// can be typed or pointed there.
class Weston {
public:
    Weston();

    std::vector<std::string> Environment() const;
    // The screen, as weston's screenshooter writes it into the runtime directory.
    Image Screenshot() const;

private:
    static inline const std::string Socket = "drovna-test";
    Runtime runtime;
    std::unique_ptr<Process> server;
};

// A headless sway with one output of 1024 x 768, and a pointer and a keyboard on its seat from a
// client of the virtual-pointer and virtual-keyboard protocols (waylandinput) that Send drives;
// grim reads its screen back.
class Sway {
public:
    Sway();
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    std::vector<std::string> Environment() const;
    // One line for waylandinput: "move DX DY", "place X Y 1024 768", "key CODE 1|0".
    void Send(const std::string& line);
    Image Screenshot() const;

private:
    static const uid_t Nobody = 65534;

    // The start of a shell command that runs a client of this sway.
    std::string OnDisplay() const;
    // The name of a socket that sway made in its runtime directory, its clients' or its IPC's;
    // empty before it has.
    std::string Socket(const std::string& start = "wayland-") const;
    // Whether the seat has a pointer and a keyboard (capabilities 3, as swaymsg shows them).
    // SDL looks for them when it starts, and a keyboard that comes later has no window in focus.
    bool SeatHasBoth() const;

    Runtime runtime;
    std::unique_ptr<Process> server;
    FILE* input = nullptr;
};

}  // namespace harness

#endif
