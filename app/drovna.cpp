#include "app/drovna.h"

Velkorn Vek;
VelkornKeyboard VekKb;
VelkornMouse VekMouse;

bool done = false;
bool showvek = false;
bool f1pressed = false;
float mouse_x = 0.0f;
float mouse_y = 0.0f;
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

}  // namespace

void Main()
{
    done = false;
    showvek = true;
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* surface = SDL_SetVideoMode(ScreenWidth, ScreenHeight, ScreenDepth, VideoFlags);
    Vek.Initialize(VK_HERE, surface);
    Load();
    Calculate();
    while (!done) {
        for (int step = 0; step < CPF; ++step) Calculate();
        Draw();
    }
    Vek.Quit(VK_HERE);
    SDL_Quit();
}

void Load() {}

void Calculate()
{
    Vek.ClearEvents(VK_HERE);
    VekKb.Update(VK_HERE);
    VekMouse.Update(VK_HERE);
    if (VekKb(VK_HERE, SDLK_ESCAPE)) done = true;
    CPF = static_cast<int>(cpf);
}

void Draw()
{
    Vek.Clear(VK_HERE, 0, 0, 0);
    Vek.Flip(VK_HERE);
}
