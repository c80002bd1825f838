/*
 * Gives simulation tests a disposable setting: a temporary working directory with a white star
 * image, a camera driven to an exact view, and a screen read back pixel by pixel. SimTest makes
 * the directory first, since the star sprite loads by a relative path, and SystemTest adds a
 * freshly loaded body system. LitPixels reduces the screen to a count and a box, and Reference
 * gives the same summary for one star at a known pixel, so that the two can be compared.
 */
#include "simtest.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <vector>

StarDirectory::StarDirectory(int size)
{
    char here[4096];
    previous = getcwd(here, sizeof here) != nullptr ? here : ".";
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char name[] = "/tmp/drovna-sim-XXXXXX";
    if (mkdtemp(name) == nullptr) ADD_FAILURE() << "no temporary directory";
    path = name;
    mkdir((path + "/data").c_str(), 0755);
    if (size > 0) {
        SDL_Surface* image =
            SDL_CreateRGBSurface(0, size, size, 24, 0x0000FF, 0x00FF00, 0xFF0000, 0);
        SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 255, 255));
        // Image loading tells the format by its content, so a bitmap serves as the PNG.
        EXPECT_EQ(SDL_SaveBMP(image, (path + "/data/star.png").c_str()), 0);
        SDL_FreeSurface(image);
    }
    EXPECT_EQ(chdir(path.c_str()), 0);
}

StarDirectory::~StarDirectory()
{
    // The process steps out before the directory goes, and the image goes before the directories,
    // as rmdir removes only empty ones. With size 0 there is no image and the unlink simply fails.
    EXPECT_EQ(chdir(previous.c_str()), 0);
    unlink((path + "/data/star.png").c_str());
    rmdir((path + "/data").c_str());
    rmdir(path.c_str());
}

OBJECTSYSTEM& LastingSystem()
{
    // The vector is never deleted, so no system is destroyed at exit, and holding pointers keeps
    // earlier references valid when it grows.
    static auto* systems = new std::vector<std::unique_ptr<OBJECTSYSTEM>>;
    systems->push_back(std::make_unique<OBJECTSYSTEM>());
    return *systems->back();
}

void Step(OBJECTSYSTEM& system, const PassVariant& variant)
{
    if (variant.reference)
        system.CalculateReference();
    else
        system.Calculate();
}

void SimTest::SetUp()
{
    ScreenTest::SetUp();
    stars = std::make_unique<StarDirectory>(StarSize);
    pixel = SDL_CreateRGBSurface(0, 1, 1, 16, 0, 0, 0, 0);
    pointContext.Initialize(VK_HERE, pixel);
    camera.Load(&pointContext);
    star.SetVelkorn(VK_HERE, &context);
    star.Load(VK_HERE, "data/star.png");
    star.SetFiltering(VK_HERE, true);
}

void SimTest::TearDown()
{
    star.Delete(VK_HERE);
    stars.reset();
    pointContext.Quit(VK_HERE);
    SDL_FreeSurface(pixel);
    ScreenTest::TearDown();
}

void SimTest::View(float x, float y, float zoom)
{
    camera = CAMERA{};
    camera.Load(&pointContext);
    camera.Zoom(zoom);
    // The cap turns a zoom that never arrives into a failed check below instead of an endless
    // loop.
    for (int step = 0; step < 200 && (camera.GetZoom() != zoom); ++step) camera.Calculate();
    // From an offset of 0 one step covers half the way, exactly.
    camera.Move(2 * x, 2 * y);
    camera.Calculate();
    float cx, cy;
    camera.GetPosition(cx, cy);
    ASSERT_EQ(cx, x);
    ASSERT_EQ(cy, y);
    ASSERT_EQ(camera.GetZoom(), zoom);
}

bool SimTest::Lighting::operator==(const Lighting& other) const
{
    return count == other.count && left == other.left && top == other.top && right == other.right &&
           bottom == other.bottom;
}

SimTest::Lighting SimTest::LitPixels() const
{
    Lighting lit;
    // The box starts inside out so that the first lit pixel sets all four sides; a dark screen
    // keeps left at the width and right at -1, with a count of 0.
    lit.left = surface->w;
    lit.top = surface->h;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r, g, b;
            ReadPixel(x, y, r, g, b);
            if (r < 100) continue;
            ++lit.count;
            lit.left = std::min(lit.left, x);
            lit.top = std::min(lit.top, y);
            lit.right = std::max(lit.right, x);
            lit.bottom = std::max(lit.bottom, y);
        }
    }
    return lit;
}

void SimTest::ClearScreen()
{
    context.Clear(VK_HERE, 0, 0, 0);
}

OBJECT SimTest::Star(float mass)
{
    OBJECT body{};
    body.SetDependencies(&context, &star);
    body.SetMass(mass);
    return body;
}

SimTest::Lighting SimTest::Reference(int x, int y)
{
    ClearScreen();
    // A body that has not stepped is drawn at the world origin's screen point.
    View(-x, -y, 1);
    OBJECT body = Star(625);
    body.Draw(&camera);
    const Lighting lit = LitPixels();
    ClearScreen();
    return lit;
}

void SystemTest::SetUp()
{
    SimTest::SetUp();
    // The system gets the camera's address, and View assigns to the camera in place, so the view
    // can be set after loading and again later.
    Reload();
    View(0, 0, 1);
}

void SystemTest::Reload()
{
    // A second Load of one system would lose its first star image.
    system = &LastingSystem();
    system->Load(&context, &camera);
}

BODY SystemTest::At(int index) const
{
    return system->GetObjects().at(index).GetBody();
}

void SystemTest::Add(const BODY& body)
{
    system->Add(body.x, body.y, body.vx, body.vy, body.mass);
}
