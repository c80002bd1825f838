/*
 * Puts the program's globals into a known state before each test and drives its steps and frames
 * without the main loop.
 */
#include "app_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "repository.h"
#include "screen.h"

void AppTest::SetUp()
{
    // SDL_Init reads this variable, so it is set first; the 0 keeps a driver the environment
    // already names.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(chdir(RepositoryRoot().c_str()), 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Surface* surface =
        SDL_SetVideoMode(1024, 768, 16, SDL_FULLSCREEN | SDL_HWACCEL | SDL_NOFRAME);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    fakesdl::Reset();
    fakesdl::ReleaseAllKeys();

    done = false;
    showvek = true;
    f1pressed = m1pressed = m3pressed = fpressed = false;
    mouse_x = mouse_y = 0;
    VekMouse = VelkornMouse();
    CPF = 5;
    cpf = 5;
    Camera = CAMERA{};
    Vek.Initialize(VK_HERE, surface);
    Load();
    // As Main does: the keyboard gets its table and the mouse its first reading.
    Calculate();
}

void AppTest::TearDown()
{
    Vek.Quit(VK_HERE);
    SDL_Quit();
}

void AppTest::Steps(int count)
{
    for (int i = 0; i < count; ++i) Calculate();
}

void AppTest::Frames(int count)
{
    for (int i = 0; i < count; ++i) {
        // CPF is read anew on each pass, so a held rate key can change the frame's length midway.
        for (int step = 0; step < CPF; ++step) Calculate();
        Draw();
    }
}

void AppTest::Settle()
{
    // The camera halves its gap each step: 64 halvings take 512 to about 2^-55.
    Steps(64);
}

std::vector<Uint16> AppTest::Screen()
{
    return Pixels(Vek.GetSurface(VK_HERE));
}

int AppTest::Differences(const std::vector<Uint16>& a, const std::vector<Uint16>& b)
{
    int count = 0;
    // Pixels beyond the shorter screen's end are not counted.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
}
