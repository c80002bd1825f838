// A fuzz target: arbitrary bytes as an image file, loaded and drawn as the font and as a sprite
// the way the program uses them, on SDL's dummy driver in the program's video mode. The file is
// written and loaded by name, so the whole loading path runs. Every failure must be one of the
// library's fixed messages for that use, with the expected call site; anything else aborts, and
// so does every crash, leak and undefined behaviour the sanitizers see.

#include <SDL/SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "media/velkorn.h"
#include "media/velkornerror.h"
#include "media/velkornfont.h"
#include "media/velkornsprite.h"

namespace {

const std::string Site = "tests/fuzz/image_fuzz.cpp";
const std::string FontSource = "media/velkornfont.cpp";

using Failure = std::pair<std::string, std::string>;  // message, file

// What loading and drawing may end in. The font's own checks name the caller; its glyphs' name
// the font's source. A transform may find no room for an image scaled up.
const std::set<Failure> FontFailures = {
    {"File not found or the file is corrupted", Site},
    {"Font file corrupted", Site},
    {"SDL_CreateRGBSurface", FontSource},
    {"Conversion failed", FontSource},
};
const std::set<Failure> SpriteFailures = {
    {"File not found or the file is corrupted", Site},
    {"Conversion failed", Site},
    {"sge_transform_surface", Site},
};

Velkorn context;
std::string path;

void Check(const VelkornError& error, const std::set<Failure>& allowed, const char* use)
{
    if (allowed.count({error.GetMessage(), error.GetFile()}) != 0) return;
    std::fprintf(stderr, "unexpected failure as %s: %s:%d: %s\n", use, error.GetFile().c_str(),
                 error.GetLine(), error.GetMessage().c_str());
    std::abort();
}

void AsFont()
{
    VelkornFont font(VK_HERE, &context);
    try {
        font.Load(VK_HERE, path);
        font(VK_HERE) << "Calculations per frame: 5\n~!\t" << 0.5 << std::endl;
        font.SetPosition(VK_HERE, 5, 5);
        font.Print(VK_HERE);
    } catch (const VelkornError& error) {
        Check(error, FontFailures, "font");
    }
}

// The pointer is drawn as it is, the star scaled and smoothed at the sizes of stars.
void AsSprite()
{
    VelkornSprite sprite(VK_HERE, &context);
    try {
        sprite.Load(VK_HERE, path);
        sprite.Draw(VK_HERE, 1000, 740);
        sprite.SetFiltering(VK_HERE, true);
        for (const double scale : {0.2, 0.95, 2.0}) sprite.Scale(VK_HERE, 512, 384, scale, scale);
    } catch (const VelkornError& error) {
        Check(error, SpriteFailures, "sprite");
    }
    // Sprites keep their images until told otherwise.
    sprite.Delete(VK_HERE);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    context.Initialize(VK_HERE,
                       SDL_SetVideoMode(1024, 768, 16, SDL_FULLSCREEN | SDL_HWACCEL | SDL_NOFRAME));
    const char* directory = std::getenv("TMPDIR");
    path = std::string(directory != nullptr ? directory : "/tmp") + "/drovna-fuzz-" +
           std::to_string(getpid()) + ".png";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    AsFont();
    AsSprite();
    return 0;
}
