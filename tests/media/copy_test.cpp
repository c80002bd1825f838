// Copies of a sprite share its image, which lives while any copy holds it: whatever happens to
// one copy, the others draw the image they had. Under AddressSanitizer a draw from a released
// image would show.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "expect_error.h"
#include "media/velkornsprite.h"
#include "mediatest.h"
#include "picture.h"
#include "sdlspy.h"

namespace {

const Rgba Red = {255, 0, 0, 255};
const Rgba Green = {0, 255, 0, 255};
const Rgba Blue = {0, 0, 255, 255};

void LoadFile(VelkornSprite& sprite, Rgba colour)
{
    const ImageFile image(Picture(16, 16, colour), true);
    sprite.Load(Site, 1, image.Path());
}

// What happens to one of two sprites that share a red image, and what that one draws afterwards:
// green, or nothing at all.
struct Change {
    const char* name;
    std::function<void(std::optional<VelkornSprite>&, Velkorn&)> apply;
    bool drawsGreen;
};

std::ostream& operator<<(std::ostream& out, const Change& change)
{
    return out << change.name;
}

const Change Changes[] = {
    {"Delete", [](auto& sprite, Velkorn&) { sprite->Delete(Site, 2); }, false},
    {"Load", [](auto& sprite, Velkorn&) { LoadFile(*sprite, Green); }, true},
    {"LoadSurface",
     [](auto& sprite, Velkorn&) {
         const OwnedSurface source(Picture(16, 16, Green).Surface(true));
         sprite->LoadSurface(Site, 3, source.get(), 0, 0, 16, 16);
     },
     true},
    {"destroyed", [](auto& sprite, Velkorn&) { sprite.reset(); }, false},
    {"assigned another",
     [](auto& sprite, Velkorn& context) {
         VelkornSprite green(Site, 4, &context);
         LoadFile(green, Green);
         *sprite = green;
     },
     true},
};

// The change and whether it happens to the copy (or to the sprite copied).
using CopyCase = std::tuple<Change, bool>;

class SpriteCopy : public MediaTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    // Drawn as it is at (100, 100) and scaled at (300, 100); the screen is blue elsewhere.
    void ExpectDraws(VelkornSprite& sprite, Rgba colour)
    {
        ClearScreen(Blue);
        sprite.Draw(Site, 5, 100, 100);
        sprite.Scale(Site, 6, 300, 100, 2, 2);
        EXPECT_EQ(At(108, 108), Shown(colour));
        EXPECT_EQ(At(300, 100), Shown(colour));
    }
};

TEST_P(SpriteCopy, TheOtherCopyDrawsItsImageStill)
{
    const auto& [change, copyChanges] = GetParam();
    std::optional<VelkornSprite> original(std::in_place, Site, 1, &context);
    LoadFile(*original, Red);
    // Drawn once before, so that both the image and a transform of it are in use.
    ExpectDraws(*original, Red);
    std::optional<VelkornSprite> copy(*original);

    std::optional<VelkornSprite>& changed = copyChanges ? copy : original;
    std::optional<VelkornSprite>& other = copyChanges ? original : copy;
    change.apply(changed, context);
    ExpectDraws(*other, Red);
    if (change.drawsGreen) {
        ExpectDraws(*changed, Green);
        ExpectDraws(*other, Red);
    } else if (changed) {
        ExpectError([&] { changed->Draw(Site, 7, 100, 100); }, "Sprite not loaded", Site, 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, SpriteCopy,
                         ::testing::Combine(::testing::ValuesIn(Changes), ::testing::Bool()),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name + (std::get<1>(info.param) ? "_Copy" : "_Original");
                         });

using SharedImage = MediaTest;

// The image goes when the last copy lets go of it, and not before.
TEST_F(SharedImage, IsReleasedWithItsLastHolder)
{
    std::optional<VelkornSprite> first(std::in_place, Site, 1, &context);
    LoadFile(*first, Red);
    std::optional<VelkornSprite> second(*first);
    VelkornSprite third(*second);
    sdlspy::watched = first->GetSurface(Site, 2);
    first.reset();
    second->Delete(Site, 3);
    EXPECT_EQ(sdlspy::watchedReleases, 0);
    LoadFile(third, Green);
    EXPECT_EQ(sdlspy::watchedReleases, 1);
}

}  // namespace
