// Gives a Wayland compositor's seat a pointer and a keyboard of its own, through the
// virtual-pointer (zwlr_virtual_pointer_manager_v1) and virtual-keyboard
// (zwp_virtual_keyboard_manager_v1) protocols, and drives them from the lines on standard input:
//   move DX DY      relative motion, in pixels
//   place X Y W H   the pointer at (X, Y) of a W x H layout
//   button CODE 1|0 press or release an evdev button (BTN_LEFT is 272)
//   key CODE 1|0    press or release an evdev key (KEY_F is 33)
// Each line is seen by the compositor before the next is read; the devices go at the end of the
// input. A headless compositor has no input devices otherwise.

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The two protocols' interfaces, as far as they are used: the requests in the protocols' order,
// which gives their opcodes.
extern const wl_interface VirtualPointer;
extern const wl_interface VirtualKeyboard;

const wl_interface* seatAndPointer[] = {&wl_seat_interface, &VirtualPointer};
const wl_interface* seatAndKeyboard[] = {&wl_seat_interface, &VirtualKeyboard};
const wl_interface* none[] = {nullptr, nullptr, nullptr, nullptr, nullptr};

const wl_message pointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", seatAndPointer},
    {"destroy", "", none},
};
const wl_message pointerRequests[] = {
    {"motion", "uff", none},   {"motion_absolute", "uuuuu", none},
    {"button", "uuu", none},   {"axis", "uuf", none},
    {"frame", "", none},       {"axis_source", "u", none},
    {"axis_stop", "uu", none}, {"axis_discrete", "uufi", none},
    {"destroy", "", none},
};
const wl_message keyboardManagerRequests[] = {
    {"create_virtual_keyboard", "on", seatAndKeyboard},
};
const wl_message keyboardRequests[] = {
    {"keymap", "uhu", none},
    {"key", "uuu", none},
    {"modifiers", "uuuu", none},
    {"destroy", "", none},
};

const wl_interface PointerManager = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, pointerManagerRequests, 0, nullptr};
const wl_interface VirtualPointer = {"zwlr_virtual_pointer_v1", 1, 9, pointerRequests, 0, nullptr};
const wl_interface KeyboardManager = {"zwp_virtual_keyboard_manager_v1", 1, 1,
                                      keyboardManagerRequests,           0, nullptr};
const wl_interface VirtualKeyboard = {"zwp_virtual_keyboard_v1", 1, 4,
                                      keyboardRequests,          0, nullptr};

enum PointerOpcode : uint32_t { Motion = 0, MotionAbsolute = 1, Button = 2, Frame = 4 };
enum KeyboardOpcode : uint32_t { Keymap = 0, Key = 1 };

// The compositor compiles the keymap, with its own rules: a US keyboard.
const char keymap[] =
    "xkb_keymap { xkb_keycodes { include \"evdev+aliases(qwerty)\" }; "
    "xkb_types { include \"complete\" }; xkb_compat { include \"complete\" }; "
    "xkb_symbols { include \"pc+us+inet(evdev)\" }; };";

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* pointerManager = nullptr;
    wl_proxy* keyboardManager = nullptr;
};

void Announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, PointerManager.name) == 0)
        globals->pointerManager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &PointerManager, 1));
    else if (std::strcmp(interface, KeyboardManager.name) == 0)
        globals->keyboardManager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &KeyboardManager, 1));
}

void Removed(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {Announced, Removed};

uint32_t Milliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keymap in a file that the compositor maps, terminated as the protocol asks.
int KeymapFile()
{
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, keymap, sizeof keymap) != static_cast<ssize_t>(sizeof keymap))
        return -1;
    return fd;
}

wl_proxy* Create(wl_proxy* manager, const wl_interface* made, wl_seat* seat)
{
    return wl_proxy_marshal_flags(manager, 0, made, 1, 0, seat, nullptr);
}

void Send(wl_proxy* device, uint32_t opcode, uint32_t a, uint32_t b, uint32_t c)
{
    wl_proxy_marshal_flags(device, opcode, nullptr, 1, 0, a, b, c);
}

// Carries out one line; false when it makes no sense.
bool Carry(const std::string& line, wl_proxy* pointer, wl_proxy* keyboard)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "move") {
        double dx, dy;
        if (!(words >> dx >> dy)) return false;
        wl_proxy_marshal_flags(pointer, Motion, nullptr, 1, 0, Milliseconds(),
                               wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    } else if (verb == "place") {
        uint32_t x, y, w, h;
        if (!(words >> x >> y >> w >> h)) return false;
        wl_proxy_marshal_flags(pointer, MotionAbsolute, nullptr, 1, 0, Milliseconds(), x, y, w, h);
    } else if (verb == "button" || verb == "key") {
        uint32_t code, pressed;
        if (!(words >> code >> pressed)) return false;
        if (verb == "key") {
            Send(keyboard, Key, Milliseconds(), code, pressed);
            return true;
        }
        Send(pointer, Button, Milliseconds(), code, pressed);
    } else {
        return false;
    }
    wl_proxy_marshal_flags(pointer, Frame, nullptr, 1, 0);
    return true;
}

}  // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "waylandinput: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.pointerManager || !globals.keyboardManager) {
        std::fprintf(stderr, "waylandinput: the compositor offers no seat or virtual devices\n");
        return 1;
    }
    wl_proxy* pointer = Create(globals.pointerManager, &VirtualPointer, globals.seat);
    wl_proxy* keyboard = Create(globals.keyboardManager, &VirtualKeyboard, globals.seat);
    const int keymapFd = KeymapFile();
    if (keymapFd < 0) {
        std::perror("waylandinput: keymap");
        return 1;
    }
    Send(keyboard, Keymap, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymapFd, sizeof keymap);
    close(keymapFd);
    if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "waylandinput: the compositor refused the devices\n");
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!Carry(line, pointer, keyboard)) {
            std::fprintf(stderr, "waylandinput: cannot carry out \"%s\"\n", line.c_str());
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "waylandinput: the connection failed\n");
            return 1;
        }
    }
    wl_display_disconnect(display);
    return 0;
}
