#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "expect_error.h"
#include "media/velkornsprite.h"
#include "media/velkorntransforms.h"
#include "mediatest.h"
#include "picture.h"
#include "sdlkind.h"
#include "sdlspy.h"

namespace {

const Rgba Red = {255, 0, 0, 255};
const Rgba Blue = {0, 0, 255, 255};
const Rgba Green = {0, 255, 0, 255};

using Key = VelkornTransforms::Key;

// A result of 10 x 10 pixels, 400 bytes.
SDL_Surface* Result()
{
    return SDL_CreateRGBSurface(0, 10, 10, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
}

TEST(TransformCache, FindsAResultByTheExactBitsOfWhatReachesTheTransform)
{
    VelkornTransforms cache;
    SDL_Surface* kept = Result();
    cache.Keep(VelkornTransforms::KeyOf(0, 0.5f, 0.25f, 3), kept);
    EXPECT_EQ(cache.Find(VelkornTransforms::KeyOf(0, 0.5f, 0.25f, 3)), kept);
    const Key others[] = {
        VelkornTransforms::KeyOf(-0.0f, 0.5f, 0.25f, 3),
        VelkornTransforms::KeyOf(0, std::nextafter(0.5f, 1.0f), 0.25f, 3),
        VelkornTransforms::KeyOf(0, 0.5f, std::nextafter(0.25f, 0.0f), 3),
        VelkornTransforms::KeyOf(0, 0.25f, 0.5f, 3),
        VelkornTransforms::KeyOf(0, 0.5f, 0.25f, 0),
        VelkornTransforms::KeyOf(90, 0.5f, 0.25f, 3),
    };
    for (const Key& other : others) EXPECT_EQ(cache.Find(other), nullptr);
}

struct Bounds {
    const char* name;
    std::size_t results;
    std::size_t bytes;
};

std::ostream& operator<<(std::ostream& out, const Bounds& bounds)
{
    return out << bounds.name;
}

class TransformCacheBounds : public ::testing::TestWithParam<Bounds> {};

// With room for two results, the one used least recently goes when a third is kept.
TEST_P(TransformCacheBounds, ReleaseTheLeastRecentlyUsed)
{
    VelkornTransforms cache(GetParam().results, GetParam().bytes);
    const Key a = VelkornTransforms::KeyOf(0, 1, 1, 0);
    const Key b = VelkornTransforms::KeyOf(0, 2, 2, 0);
    const Key c = VelkornTransforms::KeyOf(0, 3, 3, 0);
    cache.Keep(a, Result());
    cache.Keep(b, Result());
    ASSERT_NE(cache.Find(a), nullptr);
    cache.Keep(c, Result());
    EXPECT_EQ(cache.Results(), 2u);
    EXPECT_EQ(cache.Bytes(), 800u);
    EXPECT_NE(cache.Find(a), nullptr);
    EXPECT_EQ(cache.Find(b), nullptr);
    EXPECT_NE(cache.Find(c), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByNumberOrSize, TransformCacheBounds,
                         ::testing::Values(Bounds{"number", 2, 1 << 20},
                                           Bounds{"size", 100, 1000}));

TEST(TransformCache, KeepsTheNewestEvenBeyondTheBoundOnSize)
{
    VelkornTransforms cache(100, 300);
    const Key a = VelkornTransforms::KeyOf(0, 1, 1, 0);
    const Key b = VelkornTransforms::KeyOf(0, 2, 2, 0);
    SDL_Surface* first = Result();
    cache.Keep(a, first);
    EXPECT_EQ(cache.Find(a), first);
    cache.Keep(b, Result());
    EXPECT_EQ(cache.Find(a), nullptr);
    EXPECT_NE(cache.Find(b), nullptr);
    EXPECT_EQ(cache.Results(), 1u);
}

TEST(TransformCache, AResultKeptAgainReplacesTheEarlier)
{
    VelkornTransforms cache;
    const Key a = VelkornTransforms::KeyOf(0, 1, 1, 0);
    cache.Keep(a, Result());
    SDL_Surface* again = Result();
    cache.Keep(a, again);
    EXPECT_EQ(cache.Find(a), again);
    EXPECT_EQ(cache.Results(), 1u);
    EXPECT_EQ(cache.Bytes(), 400u);
}

class CachedSprite : public MediaTest {
protected:
    VelkornSprite Loaded(Rgba colour, bool alpha)
    {
        VelkornSprite sprite(Site, 1, &context);
        Load(sprite, colour, alpha);
        return sprite;
    }

    static void Load(VelkornSprite& sprite, Rgba colour, bool alpha)
    {
        const ImageFile image(Picture(16, 16, colour), alpha);
        sprite.Load(Site, 2, image.Path());
    }
};

TEST_F(CachedSprite, TransformsOnlyWhatItHasNotKept)
{
    VelkornSprite sprite = Loaded(Red, false);
    const struct {
        std::function<void()> draw;
        std::size_t transforms;
    } draws[] = {
        {[&] { sprite.Scale(Site, 1, 100, 100, 0.5, 0.5); }, 1},
        {[&] { sprite.Scale(Site, 2, 300, 200, 0.5, 0.5); }, 1},
        // The same factor once narrowed to a float, as the transform receives it.
        {[&] { sprite.Scale(Site, 3, 100, 100, 0.5 + 1e-12, 0.5); }, 1},
        {[&] { sprite.Scale(Site, 4, 100, 100, 0.5, 0.75); }, 2},
        {[&] { sprite.Rotate(Site, 5, 100, 100, Pi / 2, 0.5, 0.5); }, 3},
        {[&] { sprite.Rotate(Site, 6, 100, 100, Pi / 2, 0.5, 0.5); }, 3},
        {[&] { sprite.SetFiltering(Site, 7, true); }, 3},
        {[&] { sprite.Scale(Site, 8, 100, 100, 0.5, 0.5); }, 4},
        {[&] { sprite.Scale(Site, 9, 100, 100, 0.5, 0.5); }, 4},
        // A copy shares the image and what was made of it.
        {[&] { VelkornSprite(sprite).Scale(Site, 10, 100, 100, 0.5, 0.5); }, 4},
        {[&] { sprite.SetCaching(Site, 11, false); }, 4},
        {[&] { sprite.Scale(Site, 12, 100, 100, 0.5, 0.5); }, 5},
        {[&] { sprite.Scale(Site, 13, 100, 100, 0.5, 0.5); }, 6},
        {[&] { sprite.SetCaching(Site, 14, true); }, 6},
        {[&] { sprite.Scale(Site, 15, 100, 100, 0.5, 0.5); }, 6},
    };
    int step = 0;
    for (const auto& draw : draws) {
        SCOPED_TRACE(++step);
        draw.draw();
        EXPECT_EQ(sdlspy::transforms.size(), draw.transforms);
    }
    EXPECT_EQ(sdlspy::screenBlits.size(), 12u);
}

struct Reload {
    const char* name;
    std::function<void(VelkornSprite&, Rgba, bool)> load;
};

std::ostream& operator<<(std::ostream& out, const Reload& reload)
{
    return out << reload.name;
}

void LoadFile(VelkornSprite& sprite, Rgba colour, bool alpha)
{
    const ImageFile image(Picture(16, 16, colour), alpha);
    sprite.Load(Site, 1, image.Path());
}

void CutSurface(VelkornSprite& sprite, Rgba colour, bool alpha)
{
    const OwnedSurface source(Picture(16, 16, colour).Surface(alpha));
    sprite.LoadSurface(Site, 1, source.get(), 0, 0, 16, 16);
}

void DeleteAndLoad(VelkornSprite& sprite, Rgba colour, bool alpha)
{
    sprite.Delete(Site, 1);
    LoadFile(sprite, colour, alpha);
}

class CachedSpriteReload : public CachedSprite, public ::testing::WithParamInterface<Reload> {};

// A new image shows at once, although the old one was drawn with the same values.
TEST_P(CachedSpriteReload, DrawsTheNewImage)
{
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "alpha" : "key");
        sdlspy::Reset();
        VelkornSprite sprite = Loaded(Red, alpha);
        sprite.SetFiltering(Site, 1, true);
        sprite.Scale(Site, 2, 100, 100, 2, 2);
        EXPECT_EQ(At(100, 100), Shown(Red));
        GetParam().load(sprite, Green, alpha);
        sprite.SetFiltering(Site, 3, true);
        sprite.Scale(Site, 4, 100, 100, 2, 2);
        EXPECT_EQ(At(100, 100), Shown(Green));
        EXPECT_EQ(sdlspy::transforms.size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, CachedSpriteReload,
                         ::testing::Values(Reload{"Load", &LoadFile},
                                           Reload{"LoadSurface", &CutSurface},
                                           Reload{"DeleteThenLoad", &DeleteAndLoad}));

// Colours and alpha values that a 16-bit screen's format cannot all hold.
Picture Shaded()
{
    Picture picture(16, 16, TransparentBlack);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.Set(x, y,
                        {static_cast<Uint8>(x * 17), static_cast<Uint8>(y * 16 + 3),
                         static_cast<Uint8>(250 - x * 9), static_cast<Uint8>(40 + x * 13 + y)});
    return picture;
}

class CachedAgainstFresh : public CachedSprite {
protected:
    void SetUp() override
    {
        CachedSprite::SetUp();
        for (VelkornSprite* sprite : {&cached, &fresh}) {
            sprite->Load(Site, 2, file.Path());
            sprite->SetFiltering(Site, 3, true);
        }
        fresh.SetCaching(Site, 4, false);
    }

    // The screen around (100, 100) after the sprite was drawn there scaled, on blue.
    std::vector<Rgb> Scaled(VelkornSprite& sprite)
    {
        ClearScreen(Blue);
        sprite.Scale(Site, 5, 100, 100, 2.5, 2.5);
        std::vector<Rgb> pixels;
        for (int y = 70; y < 130; ++y)
            for (int x = 70; x < 130; ++x) pixels.push_back(At(x, y));
        return pixels;
    }

    // Does the same to both sprites and expects them to draw alike, pixel for pixel.
    void ExpectAlike(const std::function<void(VelkornSprite&)>& use)
    {
        use(cached);
        use(fresh);
        const std::vector<Rgb> kept = Scaled(cached);
        const std::vector<Rgb> made = Scaled(fresh);
        int differences = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) differences += kept[i] != made[i];
        EXPECT_EQ(differences, 0);
    }

    const ImageFile file{Shaded(), true};
    VelkornSprite cached{Site, 1, &context};
    VelkornSprite fresh{Site, 1, &context};
};

void Untouched(VelkornSprite&) {}

// Away from where Scaled looks.
void DrawAside(VelkornSprite& sprite)
{
    sprite.Draw(Site, 6, 600, 300);
}

// A draw may change the image as SDL keeps it (ScaleAfterTheDrawThatEncodesTheImage shows how):
// scales after draws and reads draw what a transform makes at the time.
TEST_F(CachedAgainstFresh, ScaleAfterADrawOfTheImage)
{
    ExpectAlike(Untouched);
    ExpectAlike(DrawAside);
    ExpectAlike(DrawAside);
    ExpectAlike([](VelkornSprite& sprite) { sprite.GetPixel(Site, 8, 3, 3); });
}

// Classic SDL run-length encodes an alpha image at its first blit, and on this 16-bit screen
// decodes it changed at the next lock: what was kept of it before must give way to what a
// transform makes now.
TEST_F(CachedAgainstFresh, ScaleAfterTheDrawThatEncodesTheImage)
{
    if (SdlCompat()) GTEST_SKIP() << NoRunLengthEncoding();
    const std::vector<Rgb> before = Scaled(fresh);
    ExpectAlike(Untouched);
    ExpectAlike(DrawAside);
    ASSERT_TRUE(Scaled(fresh) != before) << "the blit changed nothing, so this shows nothing";
}

// The holder of the surface may change it at any time, again and again: nothing is kept of it
// any more.
TEST_F(CachedAgainstFresh, ScaleAfterTheImageWasHandedOut)
{
    ExpectAlike(Untouched);
    SDL_Surface* image = cached.GetSurface(Site, 9);
    SDL_Surface* freshImage = fresh.GetSurface(Site, 10);
    for (const Rgba colour : {Green, Red}) {
        ExpectAlike([&](VelkornSprite& sprite) {
            SDL_Surface* pixels = &sprite == &cached ? image : freshImage;
            SDL_FillRect(pixels, nullptr,
                         SDL_MapRGBA(pixels->format, colour.r, colour.g, colour.b, colour.a));
        });
        EXPECT_EQ(At(100, 100), Shown(colour));
    }
}

// The kept result is drawn again after a blit that failed; nothing is kept of a transform that
// failed.
TEST_F(CachedSprite, KeepsWhatFailedToBlitAndNothingOfAFailedTransform)
{
    VelkornSprite sprite = Loaded(Red, false);
    sdlspy::transformFails = true;
    ExpectError([&] { sprite.Scale(Site, 61, 100, 100, 1, 1); }, "sge_transform_surface", Site, 61);
    sdlspy::transformFails = false;
    sdlspy::screenBlitFails = true;
    ExpectError([&] { sprite.Scale(Site, 62, 100, 100, 1, 1); }, "SDL_BlitSurface", Site, 62);
    sdlspy::screenBlitFails = false;
    ClearScreen(Blue);
    sprite.Scale(Site, 63, 100, 100, 1, 1);
    EXPECT_EQ(sdlspy::transforms.size(), 2u);
    EXPECT_EQ(At(100, 100), Shown(Red));
}

}  // namespace
