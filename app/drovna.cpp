#include "app/drovna.h"

#include <cmath>
#include <ostream>
#include <string>

#include "app/stopsignals.h"
#include "pairs/floatmode.h"
#include "sim/pixels.h"

Velkorn Vek;
VelkornKeyboard VekKb;
VelkornMouse VekMouse;
VelkornSprite MouseSprite(VK_HERE, &Vek);
VelkornFont VekFont(VK_HERE, &Vek);
OBJECTSYSTEM ObjectSystem;

bool done = false;
bool showvek = false;
bool f1pressed = false;
float mouse_x = 0.0f;
float mouse_y = 0.0f;
CAMERA Camera;
bool m1pressed = false;
bool m3pressed = false;
bool fpressed = false;
int CPF = 5;
float cpf = 5.0f;

namespace {

const int ScreenWidth = 1024;
const int ScreenHeight = 768;
const int ScreenDepth = 16;
const Uint32 VideoFlags = SDL_FULLSCREEN | SDL_HWACCEL | SDL_NOFRAME;

const int LeftButton = 1;
const int RightButton = 3;

// The number keys and the masses they choose, in the order they are tested: a later key
// overrides an earlier one.
const struct {
    SDLKey key;
    float mass;
} NumberKeys[] = {
    {SDLK_1, 1},  {SDLK_2, 2},  {SDLK_3, 4},   {SDLK_4, 8},   {SDLK_5, 16},
    {SDLK_6, 32}, {SDLK_7, 64}, {SDLK_8, 128}, {SDLK_9, 256}, {SDLK_0, 512},
};

// The helpers that call the library take their caller's site, so that an error names the line
// that asked, not a line in here.
bool Held(const std::string& file, int line, SDLKey key)
{
    return VekKb(file, line, key);
}

void ChangeCalculationsPerFrame()
{
    if (Held(VK_HERE, SDLK_s)) cpf = cpf + 0.25 / cpf;
    if (Held(VK_HERE, SDLK_x)) {
        const double step = 0.25 / cpf;
        if (1 + step < cpf) cpf = cpf - step;
    }
}

void ToggleOverlay()
{
    const bool held = Held(VK_HERE, SDLK_F1);
    if (!f1pressed && held) {
        f1pressed = true;
        showvek = !showvek;
    }
    if (!held) f1pressed = false;
}

float ChosenMass()
{
    float mass = 0;
    for (const auto& number : NumberKeys)
        if (Held(VK_HERE, number.key)) mass = number.mass;
    return mass;
}

void AddStar()
{
    const bool held = VekMouse(VK_HERE, LeftButton);
    if (!m1pressed && held) {
        const float mass = ChosenMass();
        m1pressed = true;
        if (mass != 0) {
            // A star inherits 1/256 of the gap between the real and the smoothed pointer, so it
            // moves the way the mouse was moving.
            const int px = VekMouse.GetX(VK_HERE);
            const int py = VekMouse.GetY(VK_HERE);
            ObjectSystem.Add(mouse_x, mouse_y, (px - mouse_x) * 0.00390625,
                             (py - mouse_y) * 0.00390625, mass);
        }
    }
    if (!held) m1pressed = false;
}

void RemoveStar()
{
    const bool held = VekMouse(VK_HERE, RightButton);
    if (!m3pressed && held) {
        m3pressed = true;
        ObjectSystem.Erase(mouse_x, mouse_y);
    }
    if (!held) m3pressed = false;
}

void WarpPointerToCentre(const std::string& file, int line)
{
    VekMouse.Warp(file, line, Vek.GetWidth(file, line) >> 1, Vek.GetHeight(file, line) >> 1);
}

// While F is held the pointer is put back at the centre every step, so the smoothed pointer's
// offset from the centre steers the view like a joystick. Where no warp can put it there, the
// mouse follows relative motion from the centre instead, until F is let go.
void FollowMouse()
{
    if (!Held(VK_HERE, SDLK_f)) {
        fpressed = false;
        VekMouse.LetGo(VK_HERE);
        return;
    }
    if (!fpressed) {
        WarpPointerToCentre(VK_HERE);
        VekMouse.Update(VK_HERE);
        mouse_x = VekMouse.GetX(VK_HERE);
        mouse_y = VekMouse.GetY(VK_HERE);
    }
    fpressed = true;
    float cx, cy;
    Camera.GetPosition(cx, cy);
    Camera.Move(cx + mouse_x, cy + mouse_y);
    WarpPointerToCentre(VK_HERE);
}

void SteerCamera()
{
    if (Held(VK_HERE, SDLK_r)) {
        Camera.Move(0, 0);
        Camera.Zoom(1);
    }
    if (Held(VK_HERE, SDLK_a)) Camera.Zoom(Camera.GetZoom() + 0.01 / CPF);
    if (Held(VK_HERE, SDLK_z)) Camera.Zoom(Camera.GetZoom() - 0.01 / CPF);
}

// One step of the smoothed pointer on one axis. Close to the real pointer the step can be less
// than the float tells from where the smoothed pointer is, which then stays a fraction of a pixel
// off for good, by up to 0.0003 pixels times CPF near the centre: with F held it would steer the
// view on at a steady pace with the mouse at rest. Stuck where the rest of its way would carry
// such a view less than half a pixel (half the gap on each of some ten times CPF steps), it takes
// the real pointer.
float Smoothed(float smoothed, int real)
{
    const float next = smoothed + (real - smoothed) / CPF / 10;
    const bool arrived = next == smoothed && std::abs(real - smoothed) * CPF * 5 < 0.5f;
    return arrived ? real : next;
}

// Over one frame of CPF steps the smoothed pointer covers about a tenth of its distance to the
// real one, whatever CPF is.
void SmoothPointer()
{
    mouse_x = Smoothed(mouse_x, VekMouse.GetX(VK_HERE));
    mouse_y = Smoothed(mouse_y, VekMouse.GetY(VK_HERE));
}

void WriteLine(const std::string& file, int line, const char* text)
{
    VekFont(file, line) << text << std::endl;
}

void WriteOverlay()
{
    float x, y;
    Camera.GetPosition(x, y);
    WriteLine(VK_HERE, "F1 - Hide/show information");
    WriteLine(VK_HERE, "LMB+[1...0] - Add a new star");
    WriteLine(VK_HERE, "RMB - Remove the nearest star");
    WriteLine(VK_HERE, "E - Fast remove");
    WriteLine(VK_HERE, "F - Camera follows mouse");
    WriteLine(VK_HERE, "R - Reset the camera");
    WriteLine(VK_HERE, "C - Don't clear the screen (leave tracks)");
    WriteLine(VK_HERE, "S - Increase calculations per frame");
    WriteLine(VK_HERE, "X - Decrease calculations per frame");
    WriteLine(VK_HERE, "ESC - Quit");
    WriteLine(VK_HERE, "");
    VekFont(VK_HERE) << "Camera: " << TruncateToInt(x) << ", " << TruncateToInt(y) << ", "
                     << static_cast<double>(Camera.GetZoom()) << std::endl;
    VekFont(VK_HERE) << "Object usage: " << ObjectSystem.Usage() << std::endl;
    VekFont(VK_HERE) << "Calculations per frame: " << CPF << std::endl;
    VekFont.SetPosition(VK_HERE, 5, 5);
    VekFont.Print(VK_HERE);
}

bool Stopped()
{
    return StopSignal() != 0;
}

void DrawPointer()
{
    MouseSprite.Draw(VK_HERE, WrapToSint16(TruncateToInt(mouse_x - 1)),
                     WrapToSint16(TruncateToInt(mouse_y - 1)));
}

}  // namespace

void Main()
{
    done = false;
    showvek = true;
    CatchStopSignals();
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, VideoFlags);
    Vek.Initialize(VK_HERE, surface);
    Load();
    Calculate();
    // ESC lets the frame in progress run all its steps and be drawn. A stop signal is not a key:
    // a log-out or a service manager expects the end within a moment, so the frame's remaining
    // steps are skipped, and the frame is not drawn.
    while (!done && !Stopped()) {
        // CPF is read afresh for every comparison: a step that changes it changes this frame.
        for (int step = 0; step < CPF && !Stopped(); ++step) Calculate();
        if (!Stopped()) Draw();
    }
    Vek.Quit(VK_HERE);
    SDL_Quit();
}

void Load()
{
    VekFont.Load(VK_HERE, "data/font.png");
    MouseSprite.Load(VK_HERE, "data/cursor.png");
    ObjectSystem.Load(&Vek, &Camera);
    Camera.Load(&Vek);
    Camera.Move(0, 0);
    Camera.Zoom(1);
}

void Calculate()
{
    // The camera's easing and the pointer's smoothing as well as the body system's step.
    const FLOATMODE standard;
    Vek.ClearEvents(VK_HERE);
    VekKb.Update(VK_HERE);
    VekMouse.Update(VK_HERE);
    if (Held(VK_HERE, SDLK_ESCAPE)) done = true;
    ChangeCalculationsPerFrame();
    if (Held(VK_HERE, SDLK_e)) ObjectSystem.Erase(mouse_x, mouse_y);
    ToggleOverlay();
    AddStar();
    RemoveStar();
    FollowMouse();
    SteerCamera();
    SmoothPointer();
    ObjectSystem.Calculate();
    Camera.Calculate();
    CPF = TruncateToInt(cpf);
}

void Draw()
{
    // As in a step: a library may have left subnormal numbers flushed, and the overlay's zoom is
    // one of them on its way down to 0.
    const FLOATMODE standard;
    if (!Held(VK_HERE, SDLK_c)) Vek.Clear(VK_HERE, 0, 0, 0);
    ObjectSystem.Draw();
    if (showvek) WriteOverlay();
    if (!Held(VK_HERE, SDLK_f)) DrawPointer();
    Vek.Flip(VK_HERE);
}
