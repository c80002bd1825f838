/*
 * Runs the program under test and the X server it draws on as child processes, feeds it input and
 * reads its screen back. Process is the base: it forks, keeps each child in a process group of its
 * own and reaps it, and XServer, its key holders and Drovna all own their children through it. An
 * XServer has to be up first, as its Environment carries the display number that clients need.
 * Input goes through short runs of xdotool, while held keys are processes that live as long as the
 * press. Waiting is done by polling against a deadline, in WaitFor for conditions and in
 * Process::Wait for exits.
 */
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

// The harness's own environment, which Process copies and then overrides for each child.
extern char** environ;

namespace harness {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef DROVNA_SANITIZED
// Makes ProgramSettings ask for software rendering.
const bool Sanitized = true;
#else
const bool Sanitized = false;
#endif

#ifdef DROVNA_EMULATED
// Makes WaitFor triple its limits.
const bool Emulated = true;
#else
const bool Emulated = false;
#endif

// A program of this build in the other byte order than the X server's, which only an emulator
// brings about on one machine: SDL 1.2 takes a local server's shared images for its own byte
// order and so never swaps their pixels, which then show in the wrong channels. Without shared
// images the pixels go in X requests, which state their byte order, and show right; on a screen
// of the program's own 16 bits a pixel, which spares the emulated program the conversion to 32
// bits of every frame, and so draws about twice the frames a second under qemu-s390x.
#ifdef DROVNA_OTHER_BYTE_ORDER
const bool OtherByteOrder = true;
#else
const bool OtherByteOrder = false;
#endif

// Whatever emulator.inc lists comes first and the path last, so that the path becomes an argument
// of the command listed there. With nothing listed, the path is itself the command.
std::vector<std::string> BuiltProgram(const std::string& path)
{
    std::vector<std::string> command = {
#include "emulator.inc"
    };
    command.push_back(path);
    return command;
}

std::vector<std::string> SoftwareRendering()
{
    return {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"};
}

// Settings for every run of the program. Drovna puts the caller's own after these, and Process
// lets the later of two settings of one variable win, so a test can override any of them.
std::vector<std::string> ProgramSettings()
{
    std::vector<std::string> settings = {"SDL_VIDEODRIVER=x11"};
    if (Sanitized) {
        const std::vector<std::string> software = SoftwareRendering();
        settings.insert(settings.end(), software.begin(), software.end());
    }
    return settings;
}

bool Rgb::operator==(const Rgb& other) const
{
    return r == other.r && g == other.g && b == other.b;
}

Image::Image(int w, int h, std::vector<std::uint8_t> pixels)
    : width(w), height(h), rgb(std::move(pixels))
{
}

Rgb Image::At(int x, int y) const
{
    // The first factor is widened before multiplying, so the whole offset is computed as size_t.
    // The caller keeps x and y inside the image.
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

int Image::CountLit(int x, int y, int w, int h, int threshold) const
{
    int lit = 0;
    // The rectangle is clipped to the image, so it may stick out or miss it altogether: x = -5
    // with w = 10 looks at columns 0 to 4, and one wholly outside counts 0.
    for (int row = std::max(0, y); row < std::min(height, y + h); ++row)
        for (int column = std::max(0, x); column < std::min(width, x + w); ++column) {
            const Rgb p = At(column, row);
            if (p.r > threshold || p.g > threshold || p.b > threshold) ++lit;
        }
    return lit;
}

void Image::SavePng(const std::string& path) const
{
    // Raw pixels carry no header, so convert has to be told size and depth. The path stands in
    // single quotes for the shell and so must not contain one.
    const std::string command = "convert -size " + std::to_string(width) + "x" +
                                std::to_string(height) + " -depth 8 rgb:- '" + path + "'";
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) throw std::runtime_error("cannot run convert");
    fwrite(rgb.data(), 1, rgb.size(), pipe);
    // Closing waits for convert to finish, so the file is complete on return.
    if (pclose(pipe) != 0) throw std::runtime_error("convert failed for " + path);
}

namespace {

// In the child, before it runs the program. What is dropped from the bounding set stays dropped
// across exec, also for root; a child of a user has nothing to drop and ignores the refusal.
void Confine(const Limits& limits)
{
    // These two capabilities let root pass over file permissions. Without them a program run as
    // root is refused a read-only file as a user would be, and tests of such refusals give the
    // same result for both.
    if (limits.userPermissions) {
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

}  // namespace

// Starts argv[0], looked up in PATH, with the harness's environment overridden by env. An empty
// workdir keeps the current directory, an empty stderrPath discards the errors, and a negative
// stdoutFd discards the output. A failed start shows only later, as exit status 126 or 127, since
// the constructor does not wait for the exec.
Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& workdir, const std::string& stderrPath, int stdoutFd,
                 const Limits& limits)
    : pid(-1), ended(false), status(-1)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    for (const std::string& setting : env) {
        // The key keeps its '=', so that "DISPLAY=" does not match "DISPLAYS=1". Each setting must
        // contain one: without it the key would be empty and match every entry.
        const std::string key = setting.substr(0, setting.find('=') + 1);
        for (std::string& existing : environment)
            if (existing.compare(0, key.size(), key) == 0) existing.clear();
        // Settings added earlier are searched too, so of two for one variable the last remains.
        // Overridden entries are left as empty strings and skipped when envp is filled.
        environment.push_back(setting);
    }
    // args and envp only point into argv and environment, which must therefore stay unchanged
    // until the exec. Both end in a null pointer, as execvpe expects.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& setting : environment)
        if (!setting.empty()) envp.push_back(const_cast<char*>(setting.c_str()));
    envp.push_back(nullptr);

    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Set here and again in the parent, since either may run first: the group then exists
        // before the child's exec and before the parent could signal it.
        setpgid(0, 0);
        // Should the harness itself be killed, its X server and program go with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // _exit rather than exit, which would run the harness's exit handlers and flush its copied
        // stdio buffers a second time.
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(stdoutFd >= 0 ? stdoutFd : devnull, 1);
        const int err = stderrPath.empty()
                            ? devnull
                            : open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        Confine(limits);
        // Returns only on failure; 127 is what a shell gives for a command not found.
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);
}

Process::~Process()
{
    Kill();
}

// Collects the exit once and for all, with its status and memory use. With WNOHANG it returns
// false while the child still runs; with 0 it blocks until the child ends.
bool Process::Reap(int options)
{
    int waitStatus = 0;
    rusage usage{};
    if (wait4(pid, &waitStatus, options, &usage) != pid) return false;
    ended = true;
    exited = WIFEXITED(waitStatus);
    // Death by a signal is told as a shell tells it: SIGKILL, 9, gives 137.
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    // Linux counts ru_maxrss in KiB, so the shift makes bytes of it: 2048 becomes 2097152.
    peakResident = static_cast<std::uint64_t>(usage.ru_maxrss) << 10;
    return true;
}

// Asking also reaps a child that has ended, so that no zombie stays and status is set once this
// answers false.
bool Process::Running()
{
    if (ended) return false;
    Reap(WNOHANG);
    return !ended;
}

// Gives the exit status, or -1 when the time is up and the child still runs. A status is never
// negative, so the two cannot be confused. A limit of 0 still looks once.
int Process::Wait(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

void Process::Kill()
{
    // After reaping, the system may give the pid to another process, so it must not be signalled
    // any more.
    if (pid <= 0 || ended) return;
    // The negative pid reaches the whole group, and so also what the child has started, such as
    // the shell behind a held key.
    kill(-pid, SIGKILL);
    Reap(0);
}

// Asks the process itself with SIGTERM and turns to SIGKILL for the group only when the grace has
// passed. Calling it again, or destroying the Process afterwards, does nothing more.
void Process::Stop(std::chrono::milliseconds grace)
{
    if (pid <= 0 || !Running()) return;
    kill(pid, SIGTERM);
    if (Wait(grace) < 0) Kill();
}

namespace {

// Reads one line from the descriptor, or fails when none arrives in time.
std::string ReadLine(int fd, std::chrono::milliseconds limit, const std::string& what)
{
    std::string text;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error(what + " did not answer in time");
        pollfd ready = {fd, POLLIN, 0};
        // A timeout or an interrupted poll is no error in itself: the loop goes round and the
        // deadline above decides.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[64];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // A read of 0 means that no process holds the write end any more.
        if (got <= 0) throw std::runtime_error(what + " ended before answering");
        text.append(buffer, static_cast<std::size_t>(got));
    }
    // What came after the newline in the same read is dropped, which suits callers that want one
    // line only.
    return text.substr(0, text.find('\n'));
}

// Starts a process whose standard output comes back through a pipe, and waits for its first
// line.
std::unique_ptr<Process> StartAndAwaitLine(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& env, std::string& line,
                                           const std::string& what)
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    auto process = std::make_unique<Process>(argv, env, "", "", fds[1]);
    // The parent's copy of the write end has to go, or ReadLine would never see the end of a child
    // that dies early and would wait out its ten seconds.
    close(fds[1]);
    try {
        line = ReadLine(fds[0], 10s, what);
    } catch (...) {
        // Only the descriptor needs closing by hand; the unwinding destroys the Process, which
        // kills the child.
        close(fds[0]);
        throw;
    }
    close(fds[0]);
    return process;
}

}  // namespace

namespace {

// Whether a window manager manages the windows of the screen: a window mapped now gets its
// WM_STATE from it. Openbox names itself on the root window before it is ready (on its first
// run in a new system it builds fontconfig's caches for a long while first), so a window is
// what tells.
bool WindowManaged(const std::string& display)
{
    ::Display* connection = XOpenDisplay(display.c_str());
    // No answer yet is not an error, as WaitFor asks again.
    if (connection == nullptr) return false;
    const Atom state = XInternAtom(connection, "WM_STATE", False);
    const Window probe =
        XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(connection, probe);
    // Makes sure the server has handled the mapping before the first look.
    XSync(connection, False);
    bool managed = false;
    // One probe gets 50 looks 20 ms apart, about a second. If that fails, the next call from
    // WaitFor maps a new window.
    for (int look = 0; look < 50 && !managed; ++look) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        XGetWindowProperty(connection, probe, state, 0, 2, False, AnyPropertyType, &type, &format,
                           &items, &after, &value);
        if (value != nullptr) XFree(value);
        // A missing property is no failure of the call but comes back with 0 items.
        managed = items > 0;
        if (!managed) std::this_thread::sleep_for(20ms);
    }
    XDestroyWindow(connection, probe);
    XCloseDisplay(connection);
    return managed;
}

}  // namespace

// With -displayfd 1 Xvfb picks a free display number and writes it to its standard output once it
// takes connections. The line therefore serves as both name and ready signal: "99" gives the
// display ":99". The display must be set before openbox starts, since Environment is built from
// it.
XServer::XServer(const ScreenSetup& setup) : screen(setup)
{
    std::string number;
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                             (OtherByteOrder ? "x16" : "x24");
    // -noreset keeps the server from resetting when its last client leaves, which would otherwise
    // happen after a lone run of xdotool or xwd.
    std::vector<std::string> command = {"Xvfb", "-displayfd", "1",   "-screen", "0",
                                        size,   "-nolisten",  "tcp", "-wr",     "-noreset"};
    if (OtherByteOrder) command.insert(command.end(), {"-extension", "MIT-SHM"});
    server = StartAndAwaitLine(command, {}, number, "Xvfb");
    display = ":" + number;
    if (!screen.windowManager) return;
    windowManager = std::make_unique<Process>(std::vector<std::string>{"openbox"}, Environment());
    if (!WaitFor([&] { return WindowManaged(display); }, 120s))
        throw std::runtime_error("the window manager did not start");
}

XServer::~XServer()
{
    // Clients go before their server: first the key holders, then the window manager.
    held.clear();
    windowManager.reset();
    // A server that is merely killed leaves its lock file behind.
    server->Stop(5s);
}

std::vector<std::string> XServer::Environment() const
{
    return {"DISPLAY=" + display};
}

// xwd now and then fails a capture with an X error while windows come and go (seen on Debian 13,
// with two servers busy at once): such a capture is taken again.
Image XServer::Screenshot() const
{
    const std::string command =
        "xwd -root -silent -display " + display + " | convert xwd:- -depth 8 rgb:-";
    // Three bytes a pixel: 1024 x 768 makes 2359296. The output is read to its end, so that one
    // too long is turned down as well as one too short.
    const std::size_t size = std::size_t(screen.width) * screen.height * 3;
    for (int attempt = 0; attempt < 5; ++attempt) {
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) throw std::runtime_error("cannot run xwd");
        std::vector<std::uint8_t> pixels;
        std::uint8_t buffer[65536];
        std::size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            pixels.insert(pixels.end(), buffer, buffer + got);
        pclose(pipe);
        if (pixels.size() == size) return Image(screen.width, screen.height, std::move(pixels));
    }
    throw std::runtime_error("no screenshot of the right size in five attempts");
}

// Runs one chain of xdotool commands; args starts with a command's name, which the error message
// quotes. The ten seconds cover the whole chain with its sleeps. A timeout gives -1 and so throws
// too, and the destructor of run then kills xdotool.
void XServer::Xdotool(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    Process run(argv, Environment());
    if (run.Wait(10s) != 0) throw std::runtime_error("xdotool " + args.front() + " failed");
}

// The name, such as "key Up", is what LetGo later finds the holder by. On return the press has
// been sent, as StartAndAwaitLine has seen the "held".
void XServer::HoldDown(const std::string& name, const std::vector<std::string>& down)
{
    // The holder stays connected (and so keeps the key down) until it is killed; it says
    // "held" once the press has been sent.
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), down.begin(), down.end());
    argv.insert(argv.end(), {"exec", "--sync", "sh", "-c", "echo held; exec sleep 100000"});
    std::string line;
    held.emplace_back(name, StartAndAwaitLine(argv, Environment(), line, "xdotool " + name));
}

// Erasing the entry destroys its Process and so kills the holder with its shell. A name that is
// not held is passed over.
void XServer::LetGo(const std::string& name)
{
    for (auto it = held.begin(); it != held.end(); ++it)
        if (it->first == name) {
            held.erase(it);
            return;
        }
}

void XServer::Hold(const std::string& key)
{
    HoldDown("key " + key, {"keydown", key});
}

void XServer::Release(const std::string& key)
{
    // The key goes up through a second xdotool while the holder still lives; only then is the
    // holder ended.
    Xdotool({"keyup", key});
    LetGo("key " + key);
}

void XServer::Tap(const std::string& key, std::chrono::milliseconds hold) const
{
    // xdotool sleeps in seconds, with fractions: 50 ms becomes "0.050000".
    const std::string seconds = std::to_string(std::chrono::duration<double>(hold).count());
    Xdotool({"keydown", key, "sleep", seconds, "keyup", key});
}

void XServer::MoveMouse(int x, int y) const
{
    Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

void XServer::MoveMouseBy(int dx, int dy, int times, std::chrono::milliseconds apart) const
{
    const std::string seconds = std::to_string(std::chrono::duration<double>(apart).count());
    std::vector<std::string> args;
    for (int move = 0; move < times; ++move) {
        // Sleeps stand only between moves, so 3 moves have 2 of them.
        if (move > 0) args.insert(args.end(), {"sleep", seconds});
        // The "--" ends the options, so that a negative dx such as -5 is not read as one.
        args.insert(args.end(),
                    {"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
    }
    Xdotool(args);
}

void XServer::HoldButton(int button)
{
    HoldDown("button " + std::to_string(button), {"mousedown", std::to_string(button)});
}

void XServer::ReleaseButton(int button)
{
    Xdotool({"mouseup", std::to_string(button)});
    LetGo("button " + std::to_string(button));
}

// Each click sleeps twice for the hold, and all share the ten seconds of Xdotool: at 100 ms a
// click takes at least 200 ms, so fewer than 50 fit into one call.
void XServer::ClickEach(int button, const std::vector<Click>& clicks,
                        std::chrono::milliseconds hold) const
{
    const std::string which = std::to_string(button);
    const std::string seconds = std::to_string(std::chrono::duration<double>(hold).count());
    std::vector<std::string> args;
    for (const Click& click : clicks)
        args.insert(args.end(),
                    {"mousemove", std::to_string(click.x), std::to_string(click.y), "mousedown",
                     which, "sleep", seconds, "mouseup", which, "mousemove",
                     std::to_string(click.awayX), std::to_string(click.awayY), "sleep", seconds});
    Xdotool(args);
}

bool XServer::HoldUntil(const std::string& key, const std::function<bool()>& condition,
                        std::chrono::milliseconds limit)
{
    Hold(key);
    // The key is let go whether the condition came true or the time ran out; the answer is kept
    // across the release.
    const bool held = WaitFor(condition, limit);
    Release(key);
    return held;
}

bool XServer::HoldButtonUntil(int button, const std::function<bool()>& condition,
                              std::chrono::milliseconds limit)
{
    HoldButton(button);
    const bool held = WaitFor(condition, limit);
    ReleaseButton(button);
    return held;
}

namespace {

// Whether the window asks for WM_DELETE_WINDOW among its WM_PROTOCOLS.
bool TakesCloseRequests(::Display* connection, Window window, Atom deleteWindow)
{
    Atom* protocols = nullptr;
    int count = 0;
    // Zero means that the window has no such property, and there is then no list to free.
    if (XGetWMProtocols(connection, window, &protocols, &count) == 0) return false;
    const bool takes = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
    XFree(protocols);
    return takes;
}

}  // namespace

int XServer::RequestClose() const
{
    ::Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) throw std::runtime_error("cannot open " + display);
    const Atom protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(connection, "WM_DELETE_WINDOW", False);
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    // Lists the direct children of the root only; windows nested deeper are not asked.
    XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count);
    int sent = 0;
    for (unsigned int i = 0; i < count; ++i) {
        if (!TakesCloseRequests(connection, children[i], deleteWindow)) continue;
        // As a window manager sends it.
        XEvent request = {};
        request.xclient.type = ClientMessage;
        request.xclient.window = children[i];
        request.xclient.message_type = protocols;
        request.xclient.format = 32;
        // Data of format 32 is handed to Xlib in longs, even where a long has 64 bits. The first
        // names the protocol, the second is the time.
        request.xclient.data.l[0] = static_cast<long>(deleteWindow);
        request.xclient.data.l[1] = CurrentTime;
        // With no event mask the event goes to the client that created the window. A nonzero
        // result says that it was sent, not that the program has acted on it.
        if (XSendEvent(connection, children[i], False, NoEventMask, &request) != 0) ++sent;
    }
    if (children != nullptr) XFree(children);
    // Closing also flushes the events still buffered in the connection.
    XCloseDisplay(connection);
    return sent;
}

// Gives a test a fresh directory with its own copy of the repository's data, which it can change
// without touching the original. mkdtemp writes the final name over the X's in pattern, so the
// path is taken from there afterwards.
WorkDir::WorkDir()
{
    std::string pattern = (fs::temp_directory_path() / "drovna-work-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    fs::copy(RepositoryFile("data"), fs::path(path) / "data", fs::copy_options::recursive);
}

WorkDir::~WorkDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// The path should be relative: joined to an absolute one, the directory would be dropped from the
// result. The same goes for Write and Remove.
std::string WorkDir::PathOf(const std::string& relative) const
{
    return (fs::path(path) / relative).string();
}

void WorkDir::Write(const std::string& relative, const std::string& bytes) const
{
    std::ofstream out(fs::path(path) / relative, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A stream that failed to open stays failed through the write, so this catches a missing
    // parent directory too.
    if (!out) throw std::runtime_error("cannot write " + relative);
}

void WorkDir::Remove(const std::string& relative) const
{
    // A file that does not exist is no error.
    fs::remove(fs::path(path) / relative);
}

Drovna::Drovna(const std::vector<std::string>& env, const std::string& workdir,
               const std::vector<std::string>& wrapper)
{
    std::string pattern = (fs::temp_directory_path() / "drovna-stderr-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    // Only the unique name is needed, as the child opens the file by its path.
    close(fd);
    stderrPath = pattern;
    std::vector<std::string> settings = ProgramSettings();
    settings.insert(settings.end(), env.begin(), env.end());
    std::vector<std::string> command = wrapper;
    const std::vector<std::string> program = BuiltProgram(DROVNA_BINARY);
    command.insert(command.end(), program.begin(), program.end());
    Limits limits;
    limits.userPermissions = true;
    process = std::make_unique<Process>(command, settings, workdir, stderrPath, -1, limits);
}

Drovna::~Drovna()
{
    // The program gets ten seconds to quit by itself, and is gone before its stderr file is
    // removed.
    process->Stop(10s);
    process.reset();
    std::remove(stderrPath.c_str());
}

int Drovna::Wait(std::chrono::milliseconds limit)
{
    return process->Wait(limit);
}

// The figure is taken when the child is reaped, so Wait should have seen the end first.
std::uint64_t Drovna::PeakResident() const
{
    return process->PeakResident();
}

// Reads the file anew on each call, so it can also be asked while the program runs.
std::string Drovna::Stderr() const
{
    return ReadFile(stderrPath);
}

// Checks the condition before the clock, so it is tried at least once even with a limit of 0. A
// condition is never cut short, so a slow one can overrun the limit.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    // An emulated program takes several times as long to come as far.
    const auto until = std::chrono::steady_clock::now() + (Emulated ? 3 : 1) * limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace harness
