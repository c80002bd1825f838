/*
 * Tests how VelkornSprite loads, cuts, draws and reads images, and which error it reports when it
 * cannot. Sprites are bound to the fixture's running context, to a stopped one or to none, since
 * the order of the checks for context, image and arguments is part of what is pinned. Results are
 * read from the screen's pixels, from the blits that sdlspy recorded, or from the error's message
 * and line. Failing calls therefore carry line numbers of their own, which tie an error to the
 * call that raised it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "expect_error.h"
#include "mediatest.h"
#include "media/velkornsprite.h"
#include "picture.h"
#include "sdlkind.h"
#include "sdlspy.h"

namespace {

const Rgba Red = {255, 0, 0, 255};
const Rgba Blue = {0, 0, 255, 255};
const Rgba White = {255, 255, 255, 255};

// A sprite of this picture, loaded from a file with an alpha channel or without.
void LoadPicture(VelkornSprite& sprite, const Picture& picture, bool alpha)
{
    const ImageFile image(picture, alpha);
    sprite.Load(Site, 1, image.Path());
}

class Sprite : public MediaTest {
protected:
    // The returned sprite goes on consulting the fixture's context, so a test can quit that
    // context later and see the sprite refuse to draw.
    VelkornSprite Loaded(const Picture& picture, bool alpha)
    {
        VelkornSprite sprite(Site, 1, &context);
        LoadPicture(sprite, picture, alpha);
        return sprite;
    }

    // A context that no test here starts. The constructor accepts it, while SetVelkorn refuses it.
    Velkorn stopped;
};

// The operations that need a running context and an image, each called with its own line.
std::vector<std::pair<const char*, std::function<void(VelkornSprite&, int)>>> Drawing()
{
    return {
        {"Draw", [](VelkornSprite& s, int line) { s.Draw(Site, line, 0, 0); }},
        {"GetWidth", [](VelkornSprite& s, int line) { s.GetWidth(Site, line); }},
        {"GetHeight", [](VelkornSprite& s, int line) { s.GetHeight(Site, line); }},
        {"GetSurface", [](VelkornSprite& s, int line) { s.GetSurface(Site, line); }},
        {"GetPixel", [](VelkornSprite& s, int line) { s.GetPixel(Site, line, 0, 0); }},
        {"MapPixel", [](VelkornSprite& s, int line) { s.MapPixel(Site, line, 0, 0, 0, 0); }},
        {"Rotate", [](VelkornSprite& s, int line) { s.Rotate(Site, line, 0, 0, 1, 1, 1); }},
        {"Scale", [](VelkornSprite& s, int line) { s.Scale(Site, line, 0, 0, 1, 1); }},
    };
}

void ExpectEveryDrawingFails(VelkornSprite& sprite, const std::string& message)
{
    int line = 200;
    for (auto& [name, operation] : Drawing()) {
        SCOPED_TRACE(name);
        ++line;
        // In C++17 a lambda cannot capture a structured binding, hence the named reference to the
        // operation.
        ExpectError([&, &operation = operation] { operation(sprite, line); }, message, Site, line);
    }
}

}  // namespace

TEST_F(Sprite, LoadedUntilDeleted)
{
    VelkornSprite sprite(Site, 1, &context);
    EXPECT_FALSE(sprite.Loaded(Site, 2));
    LoadPicture(sprite, Picture(4, 3, Red), false);
    EXPECT_TRUE(sprite.Loaded(Site, 3));
    EXPECT_EQ(sprite.GetWidth(Site, 4), 4);
    EXPECT_EQ(sprite.GetHeight(Site, 5), 3);
    sprite.Delete(Site, 6);
    EXPECT_FALSE(sprite.Loaded(Site, 7));
    // With no image left, deleting again is expected to do no harm.
    sprite.Delete(Site, 8);
}

// These sprites have no image either, so the message also shows the order of the checks: the
// context comes before the image.
TEST_F(Sprite, WithoutRunningContextEveryDrawingFailsFirst)
{
    VelkornSprite unbound;
    ExpectEveryDrawingFails(unbound, "Velkorn not initialized");
    VelkornSprite bound(Site, 1, &stopped);
    ExpectEveryDrawingFails(bound, "Velkorn not initialized");
}

// With a running context the same calls get past the first check and stop at the missing image.
TEST_F(Sprite, WithoutImageEveryDrawingFails)
{
    VelkornSprite sprite(Site, 1, &context);
    ExpectEveryDrawingFails(sprite, "Sprite not loaded");
}

TEST_F(Sprite, StoppedContextRefusesALoadedSprite)
{
    VelkornSprite sprite = Loaded(Picture(2, 2, Red), false);
    // The image is still loaded here, so only the stopped context can be the reason for the
    // refusals.
    context.Quit(Site, 1);
    ExpectEveryDrawingFails(sprite, "Velkorn not initialized");
}

TEST_F(Sprite, LoadingNeedsAContextButNotARunningOne)
{
    VelkornSprite unbound;
    // The file does not exist, yet the missing context is reported: it is checked before the file
    // is looked for. The null surface below shows the same for LoadSurface.
    ExpectError([&] { unbound.Load(Site, 11, "missing.png"); }, "Velkorn not initialized", Site,
                11);
    ExpectError([&] { unbound.LoadSurface(Site, 12, nullptr, 0, 0, 1, 1); },
                "Velkorn not initialized", Site, 12);

    // Being bound is enough, running or not: the calls now get as far as the file and the source
    // surface, and a good file loads.
    VelkornSprite bound(Site, 1, &stopped);
    ExpectError([&] { bound.Load(Site, 13, "missing.png"); },
                "File not found or the file is corrupted", Site, 13);
    ExpectError([&] { bound.LoadSurface(Site, 14, nullptr, 0, 0, 1, 1); },
                "Source surface not defined", Site, 14);
    LoadPicture(bound, Picture(5, 2, Red), true);
    EXPECT_TRUE(bound.Loaded(Site, 15));
}

TEST_F(Sprite, FailedLoadKeepsTheImage)
{
    VelkornSprite sprite = Loaded(Picture(4, 4, Red), false);
    // The address is compared rather than the pixels, since a failed Load must leave the very same
    // surface in place.
    SDL_Surface* image = sprite.GetSurface(Site, 1);
    ExpectError([&] { sprite.Load(Site, 2, "missing.png"); },
                "File not found or the file is corrupted", Site, 2);
    EXPECT_EQ(sprite.GetSurface(Site, 3), image);
}

TEST_F(Sprite, BindingNeedsARunningContextAndKeepsTheEarlierOne)
{
    ExpectError([] { VelkornSprite(Site, 21, nullptr); }, "Target Velkorn not defined", Site, 21);
    VelkornSprite sprite(Site, 1, &stopped);
    // The sprite is already bound to this stopped context through its constructor; SetVelkorn is
    // stricter and refuses it.
    ExpectError([&] { sprite.SetVelkorn(Site, 22, &stopped); }, "Target Velkorn not running", Site,
                22);
    sprite.SetVelkorn(Site, 2, &context);
    LoadPicture(sprite, Picture(3, 3, Red), false);
    ExpectError([&] { sprite.SetVelkorn(Site, 23, nullptr); }, "Target Velkorn not defined", Site,
                23);
    ExpectError([&] { sprite.SetVelkorn(Site, 24, &stopped); }, "Target Velkorn not running", Site,
                24);
    // GetWidth needs a running context, so an answer of 3 shows that the binding to the running
    // one outlived both refusals.
    EXPECT_EQ(sprite.GetWidth(Site, 3), 3);
}

TEST_F(Sprite, SetFilteringNeedsAnImageOnly)
{
    VelkornSprite unbound;
    // The sprite lacks a context too, but the complaint is about the image: filtering does not ask
    // for a context, and so it also works after Quit below.
    ExpectError([&] { unbound.SetFiltering(Site, 31, true); }, "Sprite not loaded", Site, 31);
    VelkornSprite sprite = Loaded(Picture(2, 2, Red), false);
    context.Quit(Site, 1);
    sprite.SetFiltering(Site, 2, true);
}

struct Placement {
    Sint16 x;
    Sint16 y;
    bool blitted;
};

// GoogleTest prints the parameter of a failing case with this, for example "(-17, 0) skipped".
std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    return out << "(" << p.x << ", " << p.y << (p.blitted ? ") blitted" : ") skipped");
}

class SpriteOffScreen : public Sprite, public ::testing::WithParamInterface<Placement> {};

// A 16 x 16 sprite is blitted as long as it lies no further than its own size beyond the screen
// on the left and top, and no further than its size beyond the right and bottom edges.
TEST_P(SpriteOffScreen, IsBlittedUpToItsLimits)
{
    const Placement placement = GetParam();
    VelkornSprite sprite = Loaded(Picture(16, 16, Red), false);
    sprite.Draw(Site, 1, placement.x, placement.y);
    if (!placement.blitted) {
        EXPECT_TRUE(sdlspy::screenBlits.empty());
        return;
    }
    // An assertion that ends the test, because front() on an empty vector would be undefined.
    ASSERT_EQ(sdlspy::screenBlits.size(), 1u);
    const sdlspy::Blit& blit = sdlspy::screenBlits.front();
    // The blit must ask for the whole sprite at the unclipped position; clipping is left to SDL.
    EXPECT_EQ(blit.x, placement.x);
    EXPECT_EQ(blit.y, placement.y);
    EXPECT_EQ(blit.from.x, 0);
    EXPECT_EQ(blit.from.y, 0);
    EXPECT_EQ(blit.from.w, 16);
    EXPECT_EQ(blit.from.h, 16);
}

// Each pair holds the last position drawn and the first one skipped. The screen is 1024 x 768, so
// the limits are 1024 + 16 = 1040 and 768 + 16 = 784. At -16 the sprite covers columns -16 to -1,
// so nothing of it shows and only the recorded blit tells the two cases apart.
INSTANTIATE_TEST_SUITE_P(Limits, SpriteOffScreen,
                         ::testing::Values(Placement{-16, 0, true}, Placement{-17, 0, false},
                                           Placement{1040, 0, true}, Placement{1041, 0, false},
                                           Placement{0, -16, true}, Placement{0, -17, false},
                                           Placement{0, 784, true}, Placement{0, 785, false}));

TEST_F(Sprite, PartlyOffScreenShowsItsVisiblePart)
{
    Picture picture(16, 16, Red);
    picture.Fill(8, 0, 8, 16, White);
    VelkornSprite sprite = Loaded(picture, false);
    ClearScreen(Blue);
    // Columns 8 to 15, the white half, land on screen columns 0 to 7, and rows 0 to 7 on 760 to
    // 767. The red half is cut off at the left, and the pixels just right of and above the sprite
    // stay blue.
    sprite.Draw(Site, 1, -8, 760);
    EXPECT_EQ(At(0, 760), Shown(White));
    EXPECT_EQ(At(7, 767), Shown(White));
    EXPECT_EQ(At(8, 760), Shown(Blue));
    EXPECT_EQ(At(0, 759), Shown(Blue));
}

TEST_F(Sprite, FailedBlitIsReported)
{
    VelkornSprite sprite = Loaded(Picture(2, 2, Red), false);
    sdlspy::screenBlitFails = true;
    ExpectError([&] { sprite.Draw(Site, 41, 10, 10); }, "SDL_BlitSurface", Site, 41);
    // The spy records a blit before refusing it, so a size of 1 means that Draw tried once and did
    // not try again.
    EXPECT_EQ(sdlspy::screenBlits.size(), 1u);
}

// Three pixels: opaque white, half-transparent white, opaque magenta.
Picture Translucent()
{
    Picture picture(3, 1, White);
    picture.Set(1, 0, {255, 255, 255, 128});
    picture.Set(2, 0, Magenta);
    return picture;
}

TEST_F(Sprite, AlphaImageDrawsBlended)
{
    VelkornSprite sprite = Loaded(Translucent(), true);
    ClearScreen(Blue);
    sprite.Draw(Site, 1, 10, 10);
    EXPECT_EQ(At(10, 10), Shown(White));
    const Rgb half = At(11, 10);
    // White at alpha 128 over blue gives about 128 in red and green, while blue stays full; the
    // margin of 8 allows for the screen's precision.
    EXPECT_NEAR(half.r, 128, 8);
    EXPECT_NEAR(half.g, 128, 8);
    EXPECT_GE(half.b, 248);
    // Magenta is an ordinary colour in an image that has an alpha channel.
    EXPECT_EQ(At(12, 10), Shown(Magenta));
}

TEST_F(Sprite, ImageWithoutAlphaLeavesMagentaOut)
{
    VelkornSprite sprite = Loaded(Translucent(), false);
    ClearScreen(Blue);
    sprite.Draw(Site, 1, 10, 10);
    EXPECT_EQ(At(10, 10), Shown(White));
    // Without an alpha channel in the file, the half-transparent white comes out opaque.
    EXPECT_EQ(At(11, 10), Shown(White));
    // Magenta is the colour key of such an image, so the background shows through.
    EXPECT_EQ(At(12, 10), Shown(Blue));
}

class SpriteCut : public Sprite, public ::testing::WithParamInterface<bool> {};

// The part of the rectangle beyond the source is transparent, whichever kind the source is.
TEST_P(SpriteCut, BeyondTheSourceIsTransparent)
{
    const bool alpha = GetParam();
    const OwnedSurface source(Picture(4, 4, Red).Surface(alpha));
    VelkornSprite sprite(Site, 1, &context);
    // Only source pixels 2 and 3 of each axis lie inside the rectangle. They land on 0 and 1 of
    // the cut, that is on 100 and 101 of the screen, and 102 and 103 must stay blue.
    sprite.LoadSurface(Site, 2, source.get(), 2, 2, 4, 4);
    // The cut keeps the size asked for, not that of the 2 x 2 overlap.
    EXPECT_EQ(sprite.GetWidth(Site, 3), 4);
    EXPECT_EQ(sprite.GetHeight(Site, 4), 4);
    ClearScreen(Blue);
    sprite.Draw(Site, 5, 100, 100);
    EXPECT_EQ(At(100, 100), Shown(Red));
    EXPECT_EQ(At(101, 101), Shown(Red));
    EXPECT_EQ(At(102, 100), Shown(Blue));
    EXPECT_EQ(At(100, 102), Shown(Blue));
    EXPECT_EQ(At(103, 103), Shown(Blue));
}

INSTANTIATE_TEST_SUITE_P(AlphaOrKey, SpriteCut, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "alpha" : "key"; });

TEST_F(Sprite, CutSwitchesTheSourcesSurfaceAlphaOffAndKeepsItsAlpha)
{
    Picture picture(2, 1, Red);
    picture.Set(1, 0, {255, 0, 0, 64});
    const OwnedSurface source(picture.Surface(true));
    // Makes sure the flag was set beforehand; otherwise the check after the cut would prove
    // nothing.
    ASSERT_NE(source->flags & SDL_SRCALPHA, 0u);
    VelkornSprite sprite(Site, 1, &context);
    sprite.LoadSurface(Site, 2, source.get(), 0, 0, 2, 1);
    // The cut changes the caller's surface. With SDL_SRCALPHA on, SDL 1.2 blends and leaves the
    // target's alpha alone; with it off, the alpha is copied along with the colour.
    EXPECT_EQ(source->flags & SDL_SRCALPHA, 0u);
    Uint8 r, g, b, a;
    SDL_GetRGBA(sprite.GetPixel(Site, 3, 1, 0), sprite.GetSurface(Site, 4)->format, &r, &g, &b, &a);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(a, 64);
}

TEST_F(Sprite, CutKeepsTheSourcesColourKey)
{
    Picture picture(2, 1, Red);
    picture.Set(1, 0, White);
    const OwnedSurface source(picture.Surface(false));
    // The key is white, not the magenta used for loaded files, so the second pixel can only vanish
    // if the source's own key was carried over.
    SDL_SetColorKey(source.get(), SDL_SRCCOLORKEY, SDL_MapRGB(source->format, 255, 255, 255));
    VelkornSprite sprite(Site, 1, &context);
    sprite.LoadSurface(Site, 2, source.get(), 0, 0, 2, 1);
    ClearScreen(Blue);
    sprite.Draw(Site, 3, 10, 10);
    EXPECT_EQ(At(10, 10), Shown(Red));
    EXPECT_EQ(At(11, 10), Shown(Blue));
}

TEST_F(Sprite, KeyColourMapsFromTheLowEightBits)
{
    VelkornSprite sprite = Loaded(Picture(2, 2, Red), false);
    const Uint32 key = sprite.GetSurface(Site, 1)->format->colorkey;
    // An image without alpha ignores the last argument, so 77 makes no difference.
    EXPECT_EQ(sprite.MapPixel(Site, 2, 255, 0, 255, 77), key);
    // Only the low eight bits of a channel count: 256 + 255 = 511 becomes 255, and on the next
    // line -1 becomes 255 and 512 becomes 0. Both give the key's magenta again.
    EXPECT_EQ(sprite.MapPixel(Site, 3, 256 + 255, 0, 255, 0), key);
    EXPECT_EQ(sprite.MapPixel(Site, 4, -1, 512, 255, 0), key);
}

TEST_F(Sprite, AlphaImageMapsAlphaToo)
{
    VelkornSprite sprite = Loaded(Picture(2, 2, Red), true);
    // The alpha is cut to eight bits as well: 256 + 40 becomes 40.
    const Uint32 pixel = sprite.MapPixel(Site, 1, 10, 20, 30, 256 + 40);
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, sprite.GetSurface(Site, 2)->format, &r, &g, &b, &a);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(a, 40);
}

TEST_F(Sprite, PixelsRead)
{
    Picture picture(3, 2, Red);
    picture.Set(2, 1, {0, 255, 0, 100});
    VelkornSprite sprite = Loaded(picture, true);
    // Comparing with MapPixel on the same sprite keeps the test independent of the surface's pixel
    // layout. The pixel at (2, 1) is the last one, so it also shows that the row and the column
    // are not mixed up.
    EXPECT_EQ(sprite.GetPixel(Site, 1, 2, 1), sprite.MapPixel(Site, 2, 0, 255, 0, 100));
    EXPECT_EQ(sprite.GetPixel(Site, 3, 0, 0), sprite.MapPixel(Site, 4, 255, 0, 0, 255));
}

namespace {

// A pixel of a drawn red alpha image reads as red: in the screen's precision, since SDL may have
// kept the image only as the screen holds it (see PixelsReadFromAnEncodedImage).
void ExpectDrawnRed(const VelkornSprite& sprite)
{
    Uint8 r, g, b, a;
    SDL_GetRGBA(sprite.GetPixel(Site, 3, 2, 1), sprite.GetSurface(Site, 4)->format, &r, &g, &b, &a);
    // 248 is 31 * 8, full red in a channel of five bits, so the loss of the low three bits is
    // accepted.
    EXPECT_GE(r, 248);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 255);
}

}  // namespace

TEST_F(Sprite, PixelsReadAfterDrawing)
{
    VelkornSprite sprite = Loaded(Picture(3, 2, Red), true);
    sprite.Draw(Site, 1, 0, 0);
    ExpectDrawnRed(sprite);
}

// Classic SDL run-length encodes an alpha image at its first blit, keeping no plain pixels until
// it is locked, and then only in the screen's precision.
TEST_F(Sprite, PixelsReadFromAnEncodedImage)
{
    if (SdlCompat()) GTEST_SKIP() << NoRunLengthEncoding();
    VelkornSprite sprite = Loaded(Picture(3, 2, Red), true);
    sprite.Draw(Site, 1, 0, 0);
    // SDL_MUSTLOCK holds for a run-length encoded surface. Without this check the test could pass
    // on plain pixels and say nothing about the encoded ones.
    ASSERT_TRUE(SDL_MUSTLOCK(sprite.GetSurface(Site, 2))) << "the draw encoded nothing";
    ExpectDrawnRed(sprite);
}

TEST_F(Sprite, PixelsOutsideTheImageReadAsZero)
{
    VelkornSprite sprite = Loaded(Picture(3, 2, Red), true);
    // One step beyond the left, top, right and bottom edges of a 3 x 2 image. An opaque pixel has
    // alpha bits set, so none inside could read as 0.
    for (auto [x, y] : std::vector<std::pair<Sint16, Sint16>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_EQ(sprite.GetPixel(Site, 1, x, y), 0u);
    }
}

// Sizes of which SDL makes no image: the sprite keeps what it had. SDL itself refuses widths
// from 16384 and heights from 65536; a negative size it would take for a large one of 16 bits
// without allocating its pixels.
TEST_F(Sprite, CutOfASizeWithoutImageFailsAndKeepsTheImage)
{
    const OwnedSurface source(Picture(4, 4, Red).Surface(true));
    // Cut to 16 bits, -1 would turn into 65535 and -70000 into 61072.
    const int sizes[][2] = {{-1, 5}, {5, -1}, {-1, -1}, {-70000, 3}, {16384, 1}, {3, 65536}};
    VelkornSprite sprite(Site, 1, &context);
    // The image to be kept; its 3 x 2 differs from every size tried below.
    sprite.LoadSurface(Site, 2, source.get(), 0, 0, 3, 2);
    int line = 80;
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        ++line;
        ExpectError([&, w = w, h = h] { sprite.LoadSurface(Site, line, source.get(), 0, 0, w, h); },
                    "SDL_CreateRGBSurface", Site, line);
        // Checked after each refusal, so the trace names the size that lost the image.
        EXPECT_EQ(sprite.GetWidth(Site, 3), 3);
        EXPECT_EQ(sprite.GetHeight(Site, 4), 2);
    }
}
