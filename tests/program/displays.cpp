#include "displays.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace harness {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

namespace {

// Whether a window manager manages the windows of the screen: a window mapped now gets its
// WM_STATE from it. Openbox names itself on the root window before it is ready (on its first
// run in a new system it builds fontconfig's caches for a long while first), so a window is
// what tells.
bool WindowManaged(const std::string& display)
{
    ::Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) return false;
    const Atom state = XInternAtom(connection, "WM_STATE", False);
    const Window probe =
        XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(connection, probe);
    XSync(connection, False);
    bool managed = false;
    for (int look = 0; look < 50 && !managed; ++look) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        XGetWindowProperty(connection, probe, state, 0, 2, False, AnyPropertyType, &type, &format,
                           &items, &after, &value);
        if (value != nullptr) XFree(value);
        managed = items > 0;
        if (!managed) std::this_thread::sleep_for(20ms);
    }
    XDestroyWindow(connection, probe);
    XCloseDisplay(connection);
    return managed;
}

}  // namespace

XServer::XServer(const ScreenSetup& setup) : screen(setup)
{
    std::string number;
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                             (OtherByteOrder ? "x16" : "x24");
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
    for (int attempt = 0; attempt < 5; ++attempt)
        if (auto shot = Capture("xwd -root -silent -display " + display, "xwd:-", screen.width,
                                screen.height))
            return *shot;
    throw std::runtime_error("no screenshot of the right size in five attempts");
}

void XServer::Xdotool(const std::vector<std::string>& args) const
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    Process run(argv, Environment());
    if (run.Wait(10s) != 0) throw std::runtime_error("xdotool " + args.front() + " failed");
}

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
    Xdotool({"keyup", key});
    LetGo("key " + key);
}

void XServer::Tap(const std::string& key, std::chrono::milliseconds hold) const
{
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
        if (move > 0) args.insert(args.end(), {"sleep", seconds});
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
        request.xclient.data.l[0] = static_cast<long>(deleteWindow);
        request.xclient.data.l[1] = CurrentTime;
        if (XSendEvent(connection, children[i], False, NoEventMask, &request) != 0) ++sent;
    }
    if (children != nullptr) XFree(children);
    XCloseDisplay(connection);
    return sent;
}

Runtime::Runtime()
{
    std::string pattern = (fs::temp_directory_path() / "drovna-wayland-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

Runtime::~Runtime()
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

Weston::Weston()
{
    server = std::make_unique<Process>(
        std::vector<std::string>{"weston", "--backend=headless", "--renderer=pixman",
                                 "--width=1024", "--height=768", "--socket=" + Socket,
                                 "--shell=kiosk", "--idle-time=0", "--debug"},
        Environment());
    if (!WaitFor([&] { return fs::exists(runtime.Path() / Socket); }, 10s))
        throw std::runtime_error("weston did not start");
}

std::vector<std::string> Weston::Environment() const
{
    return {"XDG_RUNTIME_DIR=" + runtime.Path().string(), "WAYLAND_DISPLAY=" + Socket};
}

Image Weston::Screenshot() const
{
    const fs::path shots = runtime.Path() / "shots";
    fs::remove_all(shots);
    fs::create_directory(shots);
    Process shooter({"weston-screenshooter"}, Environment(), shots.string());
    if (shooter.Wait(10s) != 0) throw std::runtime_error("weston-screenshooter failed");
    for (const auto& shot : fs::directory_iterator(shots))
        if (auto screen = Capture("cat '" + shot.path().string() + "'", "-", 1024, 768))
            return *screen;
    throw std::runtime_error("no screenshot of 1024 x 768");
}

Sway::Sway()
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
        command.insert(command.begin(), {"sh", "-c", "umask 0 && exec \"$0\" \"$@\"", "setpriv",
                                         "--reuid=" + std::to_string(Nobody),
                                         "--regid=" + std::to_string(Nobody), "--clear-groups"});
    }
    server =
        std::make_unique<Process>(command, environment, "", (runtime.Path() / "sway.log").string());
    if (!WaitFor([&] { return !Socket().empty(); }, 10s))
        throw std::runtime_error("sway did not start");
    input = popen((OnDisplay() + DROVNA_WAYLAND_INPUT).c_str(), "w");
    if (input == nullptr || !WaitFor([&] { return SeatHasBoth(); }, 10s))
        throw std::runtime_error("waylandinput gave sway no pointer and keyboard");
}

Sway::~Sway()
{
    pclose(input);
    server.reset();
}

std::vector<std::string> Sway::Environment() const
{
    return {"XDG_RUNTIME_DIR=" + runtime.Path().string(), "WAYLAND_DISPLAY=" + Socket()};
}

void Sway::Send(const std::string& line)
{
    std::fputs((line + "\n").c_str(), input);
    std::fflush(input);
}

Image Sway::Screenshot() const
{
    if (auto screen = Capture(OnDisplay() + "grim -t ppm -", "-", 1024, 768)) return *screen;
    throw std::runtime_error("no screenshot of 1024 x 768");
}

std::string Sway::OnDisplay() const
{
    std::string settings;
    for (const std::string& setting : Environment()) settings += setting + " ";
    return settings;
}

std::string Sway::Socket(const std::string& start) const
{
    for (const auto& entry : fs::directory_iterator(runtime.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(start, 0) == 0 && entry.is_socket()) return name;
    }
    return "";
}

bool Sway::SeatHasBoth() const
{
    const std::string ipc = (runtime.Path() / Socket("sway-ipc.")).string();
    const std::string seats = "SWAYSOCK='" + ipc + "' swaymsg -t get_seats";
    return std::system((seats + " | grep -q '\"capabilities\": 3'").c_str()) == 0;
}

}  // namespace harness
