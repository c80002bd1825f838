/*
 * Drives Scale and Rotate of a VelkornSprite with small square pictures and checks what reaches
 * SGE and the screen. The calls are seen through the global lists and counters of sdlspy, so a
 * test that runs several rounds resets them at the start of each. The fixture's helpers return a
 * loaded sprite, and the parameterized suites vary position, size, kind of transparency and way of
 * loading. Two switches of the spy, transformFails and screenBlitFails, make a library call fail
 * on demand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "expect_error.h"
#include "mediatest.h"
#include "media/velkornsprite.h"
#include "picture.h"
#include "sdlspy.h"

namespace {

const Rgba Red = {255, 0, 0, 255};
const Rgba Blue = {0, 0, 255, 255};

class Transform : public MediaTest {
protected:
    // The image file object is gone once this returns, so what a test draws later comes from what
    // Load took in.
    VelkornSprite Loaded(const Picture& picture, bool alpha)
    {
        const ImageFile image(picture, alpha);
        VelkornSprite sprite(Site, 1, &context);
        sprite.Load(Site, 2, image.Path());
        return sprite;
    }

    VelkornSprite Square(int size) { return Loaded(Picture(size, size, Red), false); }
};

}  // namespace

struct Centre {
    Sint16 x;
    Sint16 y;
    bool drawn;
};

std::ostream& operator<<(std::ostream& out, const Centre& c)
{
    return out << "(" << c.x << ", " << c.y << (c.drawn ? ") drawn" : ") skipped");
}

class TransformOffScreen : public Transform, public ::testing::WithParamInterface<Centre> {};

// At scale 2 a 16 x 16 image is transformed and blitted while its centre lies no further than
// 1.5 times its scaled size, 48 pixels, beyond an edge of the screen.
TEST_P(TransformOffScreen, IsDoneUpToItsLimits)
{
    const Centre centre = GetParam();
    for (const bool caching : {true, false}) {
        SCOPED_TRACE(caching ? "cached" : "uncached");
        // Both rounds run in one test: without this, the transform and blit of the cached round
        // would still be counted in the uncached one.
        sdlspy::Reset();
        VelkornSprite sprite = Square(16);
        sprite.SetCaching(Site, 1, caching);
        sprite.Scale(Site, 2, centre.x, centre.y, 2, 2);
        // Beyond the limit not even the transform is made, so both counts are expected to be 0,
        // not the blit's alone.
        const size_t expected = centre.drawn ? 1 : 0;
        EXPECT_EQ(sdlspy::transforms.size(), expected);
        EXPECT_EQ(sdlspy::screenBlits.size(), expected);
    }
}

// Each pair holds the last centre that is drawn and the first that is not. With 16 x 2 = 32 and
// 1.5 x 32 = 48, the far limits are 1024 + 48 = 1072 across and 768 + 48 = 816 down.
INSTANTIATE_TEST_SUITE_P(Limits, TransformOffScreen,
                         ::testing::Values(Centre{-48, 0, true}, Centre{-49, 0, false},
                                           Centre{1072, 0, true}, Centre{1073, 0, false},
                                           Centre{0, -48, true}, Centre{0, -49, false},
                                           Centre{0, 816, true}, Centre{0, 817, false}));

struct Centring {
    int size;
    int resultSize;
};

std::ostream& operator<<(std::ostream& out, const Centring& c)
{
    return out << c.size << " wide, result " << c.resultSize;
}

class TransformCentring : public Transform, public ::testing::WithParamInterface<Centring> {};

// The result's top-left corner is the centre less half the result's size, rounded down: 92 for
// results of 16 and of 17 pixels centred on 100.
TEST_P(TransformCentring, PutsTheResultsMiddleOnThePoint)
{
    const Centring centring = GetParam();
    VelkornSprite sprite = Square(centring.size);
    sprite.Scale(Site, 1, 100, 200, 1, 1);
    ASSERT_EQ(sdlspy::screenBlits.size(), 1u);
    const sdlspy::Blit& blit = sdlspy::screenBlits.front();
    // The expected corner holds just for these sizes: 17 / 2 and 16 / 2 both give 8, so 100 - 8 =
    // 92 and 200 - 8 = 192, but a result of 18 would start at 91. A wrong size therefore ends the
    // test before the position is judged.
    ASSERT_EQ(blit.from.w, centring.resultSize);
    ASSERT_EQ(blit.from.h, centring.resultSize);
    EXPECT_EQ(blit.from.x, 0);
    EXPECT_EQ(blit.from.y, 0);
    EXPECT_EQ(blit.x, 92);
    EXPECT_EQ(blit.y, 192);
}

// SGE makes its result two pixels larger than the image at scale 1.
INSTANTIATE_TEST_SUITE_P(OddAndEven, TransformCentring,
                         ::testing::Values(Centring{15, 17}, Centring{14, 16}));

struct Kind {
    bool alpha;
    bool filtering;
};

std::ostream& operator<<(std::ostream& out, const Kind& k)
{
    return out << (k.alpha ? "alpha" : "key") << (k.filtering ? ", filtering" : "");
}

class TransformBackground : public Transform, public ::testing::WithParamInterface<Kind> {};

// A square turned by 45 degrees leaves the corners of the result to the background, which must
// not show on the screen.
TEST_P(TransformBackground, DoesNotShow)
{
    const Kind kind = GetParam();
    VelkornSprite sprite = Loaded(Picture(16, 16, Red), kind.alpha);
    sprite.SetFiltering(Site, 1, kind.filtering);
    // The screen gets a colour that the picture lacks, so a corner that is still blue was left
    // alone by the blit.
    ClearScreen(Blue);
    sprite.Rotate(Site, 2, 100, 100, Pi / 4, 1, 1);
    ASSERT_EQ(sdlspy::screenBlits.size(), 1u);
    const sdlspy::Blit& blit = sdlspy::screenBlits.front();
    const int right = blit.x + blit.from.w - 1;
    const int bottom = blit.y + blit.from.h - 1;
    EXPECT_EQ(At(blit.x, blit.y), Shown(Blue));
    EXPECT_EQ(At(right, blit.y), Shown(Blue));
    EXPECT_EQ(At(blit.x, bottom), Shown(Blue));
    EXPECT_EQ(At(right, bottom), Shown(Blue));
    // The corners alone would also pass if the blit painted nothing.
    EXPECT_EQ(At(100, 100), Shown(Red));
}

INSTANTIATE_TEST_SUITE_P(AlphaOrKey, TransformBackground,
                         ::testing::Values(Kind{true, false}, Kind{true, true}, Kind{false, false},
                                           Kind{false, true}));

TEST_F(Transform, AngleReachesSgeInDegreesAndScaleTurnsNothing)
{
    VelkornSprite sprite = Square(4);
    // The two factors differ in each call, so swapped axes would be noticed.
    sprite.Rotate(Site, 1, 100, 100, Pi / 2, 1.5, 0.25);
    sprite.Scale(Site, 2, 100, 100, 3, 2);
    ASSERT_EQ(sdlspy::transforms.size(), 2u);
    EXPECT_FLOAT_EQ(sdlspy::transforms[0].angle, 90);
    EXPECT_FLOAT_EQ(sdlspy::transforms[0].xscale, 1.5);
    EXPECT_FLOAT_EQ(sdlspy::transforms[0].yscale, 0.25);
    EXPECT_EQ(sdlspy::transforms[1].angle, 0);
    EXPECT_FLOAT_EQ(sdlspy::transforms[1].xscale, 3);
    EXPECT_FLOAT_EQ(sdlspy::transforms[1].yscale, 2);
}

struct Reload {
    const char* name;
    void (*load)(VelkornSprite& sprite);
};

std::ostream& operator<<(std::ostream& out, const Reload& reload)
{
    return out << reload.name;
}

void LoadAgain(VelkornSprite& sprite)
{
    const ImageFile image(Picture(4, 4, Red), false);
    sprite.Load(Site, 1, image.Path());
}

// Loads from a surface in memory instead of a file. The source is destroyed on return, before the
// test scales the sprite again.
void CutAgain(VelkornSprite& sprite)
{
    const OwnedSurface source(Picture(4, 4, Red).Surface(false));
    sprite.LoadSurface(Site, 1, source.get(), 0, 0, 4, 4);
}

class TransformFiltering : public Transform, public ::testing::WithParamInterface<Reload> {};

// Filtering asks SGE for its smoothing and its safe mode; every load switches it off again.
TEST_P(TransformFiltering, IsOffAfterEveryLoad)
{
    VelkornSprite sprite = Square(4);
    // Three transforms are compared: after the first load, with filtering on, and after the second
    // load. The first shows that filtering starts switched off.
    sprite.Scale(Site, 1, 100, 100, 1, 1);
    sprite.SetFiltering(Site, 2, true);
    sprite.Scale(Site, 3, 100, 100, 1, 1);
    GetParam().load(sprite);
    sprite.Scale(Site, 4, 100, 100, 1, 1);
    ASSERT_EQ(sdlspy::transforms.size(), 3u);
    EXPECT_EQ(sdlspy::transforms[0].flags, 0);
    EXPECT_EQ(sdlspy::transforms[1].flags, 3);
    EXPECT_EQ(sdlspy::transforms[2].flags, 0);
}

INSTANTIATE_TEST_SUITE_P(Loads, TransformFiltering,
                         ::testing::Values(Reload{"Load", &LoadAgain},
                                           Reload{"LoadSurface", &CutAgain}));

TEST_F(Transform, ScaleFailsWithItsCallersSite)
{
    for (const bool caching : {true, false}) {
        SCOPED_TRACE(caching ? "cached" : "uncached");
        sdlspy::Reset();
        // The round before ended with Quit, so the second one needs the context initialized again
        // before a sprite can draw.
        context.Initialize(Site, 1, surface);
        VelkornSprite empty(Site, 2, &context);
        empty.SetCaching(Site, 3, caching);
        // Each expected failure has a line number of its own, 51 to 54, so an error that carried
        // the site of another call would not match.
        ExpectError([&] { empty.Scale(Site, 51, 100, 100, 1, 1); }, "Sprite not loaded", Site, 51);

        VelkornSprite sprite = Square(4);
        sprite.SetCaching(Site, 4, caching);
        sdlspy::transformFails = true;
        ExpectError([&] { sprite.Scale(Site, 52, 100, 100, 1, 1); }, "sge_transform_surface", Site,
                    52);
        EXPECT_TRUE(sdlspy::screenBlits.empty());
        sdlspy::transformFails = false;

        // The result made for the failed blit is released at once unless it is kept.
        sdlspy::screenBlitFails = true;
        // Earlier steps may have released surfaces too, so only the difference counts.
        const int released = sdlspy::releases;
        ExpectError([&] { sprite.Scale(Site, 53, 100, 100, 1, 1); }, "SDL_BlitSurface", Site, 53);
        EXPECT_EQ(sdlspy::screenBlits.size(), 1u);
        EXPECT_EQ(sdlspy::releases - released, caching ? 0 : 1);
        sdlspy::screenBlitFails = false;

        context.Quit(Site, 5);
        // In the cached round a result for these same arguments was kept from the failed blit, yet
        // the missing context has to be reported all the same.
        ExpectError([&] { sprite.Scale(Site, 54, 100, 100, 1, 1); }, "Velkorn not initialized",
                    Site, 54);
    }
}
