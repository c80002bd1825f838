#include "reference.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "media/velkorn.h"
#include "media/velkornfont.h"
#include "media/velkornsprite.h"
#include "overlaytext.h"
#include "repository.h"

namespace harness {

namespace {

// The drawing context, set up once per process.
class Canvas {
public:
    Canvas()
    {
        // Only this process draws on the dummy driver: the program under test gets its own
        // driver setting.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        screen = SDL_SetVideoMode(1024, 768, 16, SDL_FULLSCREEN | SDL_HWACCEL | SDL_NOFRAME);
        if (screen == nullptr) throw std::runtime_error(SDL_GetError());
        unsetenv("SDL_VIDEODRIVER");
        context.Initialize(VK_HERE, screen);
        font = std::make_unique<VelkornFont>(VK_HERE, &context);
        font->Load(VK_HERE, RepositoryFile("data/font.png"));
        star.SetVelkorn(VK_HERE, &context);
        star.Load(VK_HERE, RepositoryFile("data/star.png"));
        star.SetFiltering(VK_HERE, true);
        pointer.SetVelkorn(VK_HERE, &context);
        pointer.Load(VK_HERE, RepositoryFile("data/cursor.png"));
    }

    Image Snapshot() const
    {
        std::vector<std::uint8_t> rgb;
        rgb.reserve(1024u * 768u * 3u);
        SDL_LockSurface(screen);
        for (int y = 0; y < screen->h; ++y) {
            const auto* row = reinterpret_cast<const Uint16*>(
                static_cast<const Uint8*>(screen->pixels) + y * screen->pitch);
            for (int x = 0; x < screen->w; ++x) {
                Uint8 r, g, b;
                SDL_GetRGB(row[x], screen->format, &r, &g, &b);
                rgb.insert(rgb.end(), {r, g, b});
            }
        }
        SDL_UnlockSurface(screen);
        return Image(screen->w, screen->h, std::move(rgb));
    }

    SDL_Surface* screen = nullptr;
    Velkorn context;
    std::unique_ptr<VelkornFont> font;
    VelkornSprite star;
    VelkornSprite pointer;
};

Canvas& TheCanvas()
{
    static Canvas canvas;
    return canvas;
}

}  // namespace

Area OverlayArea()
{
    return {0, 0, 520, 5 + 14 * TheCanvas().font->GetHeight(VK_HERE)};
}

Area OverlayLine(int line)
{
    const int height = TheCanvas().font->GetHeight(VK_HERE);
    return {0, 5 + (line - 1) * height, 520, height};
}

std::string OverlayText(const std::string& cameraLine, int stars, int calculationsPerFrame)
{
    return std::string(OverlayControls) + "Camera: " + cameraLine +
           "\nObject usage: " + std::to_string(stars) +
           "\nCalculations per frame: " + std::to_string(calculationsPerFrame) + "\n";
}

Image RenderText(const std::string& text, int x, int y)
{
    Canvas& canvas = TheCanvas();
    canvas.context.Clear(VK_HERE, 0, 0, 0);
    (*canvas.font)(VK_HERE) << text;
    canvas.font->SetPosition(VK_HERE, x, y);
    canvas.font->Print(VK_HERE);
    return canvas.Snapshot();
}

Image RenderStar(float mass, int x, int y)
{
    Canvas& canvas = TheCanvas();
    canvas.context.Clear(VK_HERE, 0, 0, 0);
    const float scale = static_cast<float>(std::sqrt(std::sqrt(mass)) / 5.0);
    canvas.star.Scale(VK_HERE, static_cast<Sint16>(x), static_cast<Sint16>(y), scale, scale);
    return canvas.Snapshot();
}

Image RenderPointer(int x, int y)
{
    Canvas& canvas = TheCanvas();
    canvas.context.Clear(VK_HERE, 0, 0, 0);
    canvas.pointer.Draw(VK_HERE, static_cast<Sint16>(x - 1), static_cast<Sint16>(y - 1));
    return canvas.Snapshot();
}

}  // namespace harness
