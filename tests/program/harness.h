#ifndef HARNESS_H
#define HARNESS_H

// Drives the built program as a user would: an X server of its own (Xvfb), real input through
// xdotool and the screen read back through xwd.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "repository.h"

namespace harness {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb& other) const;
};

// A screenshot of the whole X screen.
class Image {
public:
    Image(int width, int height, std::vector<std::uint8_t> rgb);
    int Width() const { return width; }
    int Height() const { return height; }
    Rgb At(int x, int y) const;
    // Pixels in the rectangle whose brightest channel exceeds the threshold.
    int CountLit(int x, int y, int w, int h, int threshold = 40) const;
    void SavePng(const std::string& path) const;

private:
    int width;
    int height;
    std::vector<std::uint8_t> rgb;
};

// What a child process may do.
struct Limits {
    // Without the power to read and search files whatever their permissions, which a child of
    // root has otherwise: the program runs as a user would.
    bool userPermissions = false;
};

// A child process in a process group of its own, killed with it at destruction.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& workdir = "", const std::string& stderrPath = "", int stdoutFd = -1,
            const Limits& limits = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid; }
    bool Running();
    // Whether the process has ended by returning from main or calling exit, not by a signal.
    bool Exited() const { return ended && exited; }
    // Exit status, or -1 when the process has not ended within the time.
    int Wait(std::chrono::milliseconds limit);
    void Kill();
    // Asks the process to end with SIGTERM, and kills it when it has not ended in time.
    void Stop(std::chrono::milliseconds grace);
    // The most memory the process has held at once (its peak resident set), in bytes, once it
    // has ended.
    std::uint64_t PeakResident() const { return peakResident; }

private:
    // Collects the process's end, waiting for it unless told WNOHANG; whether it had ended.
    bool Reap(int options);

    pid_t pid;
    bool ended;
    bool exited = false;
    int status;
    std::uint64_t peakResident = 0;
};

// The X screen's size, and whether a window manager runs on it: sdl12-compat's full-screen
// window takes a screen larger than the program's mode, scaled, only where a window manager
// gives it the whole screen.
struct ScreenSetup {
    int width = 1024;
    int height = 768;
    bool windowManager = false;
};

// An Xvfb server on a display number of its own, with a white root window so that the program's
// first clear is visible.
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

// A directory with a copy of the program's data files, for runs with a file changed or missing.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    const std::string& Path() const { return path; }
    std::string PathOf(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& bytes) const;
    void Remove(const std::string& relative) const;

private:
    std::string path;
};

// The built program on an X server, run as a user would: without root's power over file
// permissions.
class Drovna {
public:
    // Starts the program with these environment settings (DISPLAY among them) in the directory,
    // run by the wrapper's command (such as valgrind and its options) when one is given.
    explicit Drovna(const std::vector<std::string>& env,
                    const std::string& workdir = RepositoryRoot(),
                    const std::vector<std::string>& wrapper = {});
    // Ends the program with SIGTERM as a user's `kill` does, and kills it only when it does not
    // end in time.
    ~Drovna();
    // Exit status; -1 if it did not end in time.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool Running() { return process->Running(); }
    // Whether it has ended through its own end rather than been killed by a signal.
    bool Exited() const { return process->Exited(); }
    pid_t Pid() const { return process->Pid(); }
    std::string Stderr() const;
    // Its peak resident set in bytes, once it has ended.
    std::uint64_t PeakResident() const;

private:
    std::string stderrPath;
    std::unique_ptr<Process> process;
};

// The command that runs a program of this build, the path given: the program itself, or, where
// the build is for another processor than this machine's, the emulator that runs it there
// (CMAKE_CROSSCOMPILING_EMULATOR) followed by the program.
std::vector<std::string> BuiltProgram(const std::string& path);

// Whether the program under test is built with the sanitizers, whose bookkeeping takes memory
// of its own.
extern const bool Sanitized;

// Whether the programs of this build run under an emulator, as those of a build for another
// processor do (BuiltProgram), many times slower than on their own processor.
extern const bool Emulated;

// On sdl12-compat, SDL 2's own software renderer and window framebuffer in place of its default,
// Mesa's GL renderer on Xvfb (classic SDL ignores both): for the program under memcheck, where GL
// runs dozens of times slower, and under the sanitizers, where Mesa's driver is unloaded before
// LeakSanitizer reports the set-up it keeps, so that no suppression can name it.
std::vector<std::string> SoftwareRendering();

// The settings that the program under test runs with besides its caller's: it draws on the X
// server whatever driver this process uses.
std::vector<std::string> ProgramSettings();

// Polls until the condition holds or the time is up (three times as long for an emulated
// program); answers whether it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace harness

#endif
