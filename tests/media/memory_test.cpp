// The library when memory runs out: every allocation it makes through operator new fails in turn.
// A load then ends in one of its fixed messages, or succeeds; a frame is drawn all the same, but
// for what could not be kept or written, and the next one whole; nothing but a VelkornError
// leaves the library.

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "callsite.h"
#include "failingnew.h"
#include "media/velkornfont.h"
#include "media/velkornsprite.h"
#include "picture.h"
#include "repository.h"
#include "screen.h"

namespace {

const std::string FontSource = "media/velkornfont.cpp";
const std::string NotFound = "File not found or the file is corrupted";

// Runs the use once with each of its allocations failing, the first to the last: until a run
// meets no failure. Answers the errors of the runs in which one arrived.
std::vector<VelkornError> WithEachAllocationFailing(const std::function<void()>& use)
{
    std::vector<VelkornError> errors;
    for (long count = 0;; ++count) {
        std::optional<VelkornError> error;
        failingnew::FailAfter(count);
        try {
            use();
        } catch (const VelkornError& thrown) {
            failingnew::Off();
            error = thrown;
        } catch (...) {
            failingnew::Off();
            ADD_FAILURE() << "an exception other than VelkornError at allocation " << count;
            return errors;
        }
        failingnew::Off();
        if (!failingnew::Failed()) {
            EXPECT_FALSE(error) << "an error with no allocation failing: " << error->GetMessage();
            return errors;
        }
        if (error) errors.push_back(*error);
    }
}

using Failure = std::pair<std::string, std::string>;  // message, file

// Every error is one of these, and those raised for the caller carry the line of its load.
void ExpectOnly(const std::vector<VelkornError>& errors, const std::set<Failure>& allowed,
                int loadLine)
{
    for (const VelkornError& error : errors) {
        EXPECT_EQ(allowed.count({error.GetMessage(), error.GetFile()}), 1u)
            << error.GetFile() << ":" << error.GetLine() << ": " << error.GetMessage();
        if (error.GetFile() == Site) {
            EXPECT_EQ(error.GetLine(), loadLine);
        }
    }
}

// Nothing but the library may allocate while allocations fail: no spy on SDL, and the tests run
// in data/, where the images' names are short enough for a string to hold without memory of its
// own with any standard library (10 characters with libc++ on 32-bit processors, as in
// WebAssembly); the name that the caller hands over would take the first allocation.
class OutOfMemory : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ASSERT_EQ(chdir(RepositoryFile("data").c_str()), 0);
    }
};

TEST_F(OutOfMemory, SpriteLoadEndsInItsMessages)
{
    const auto errors = WithEachAllocationFailing([&] {
        VelkornSprite star(Site, 1, &context);
        star.Load(Site, 2, "star.png");
        star.SetFiltering(Site, 3, true);
        star.Scale(Site, 4, 512, 384, 0.5, 0.5);
    });
    EXPECT_FALSE(errors.empty());
    ExpectOnly(errors, {{NotFound, Site}, {"Conversion failed", Site}}, 2);
}

TEST_F(OutOfMemory, SpriteCutEndsInItsMessage)
{
    const OwnedSurface source(Picture(8, 8, {255, 0, 0, 255}).Surface(true));
    const auto errors = WithEachAllocationFailing([&] {
        VelkornSprite glyph(Site, 1, &context);
        glyph.LoadSurface(Site, 2, source.get(), 0, 0, 4, 8);
        glyph.Draw(Site, 3, 10, 10);
    });
    EXPECT_FALSE(errors.empty());
    ExpectOnly(errors, {{"Conversion failed", Site}}, 2);
}

// The font's glyphs are cut with the font's own call site.
TEST_F(OutOfMemory, FontLoadEndsInItsMessages)
{
    const auto errors = WithEachAllocationFailing([&] {
        VelkornFont font(Site, 1, &context);
        font.Load(Site, 2, "font.png");
        font(Site, 3) << "Object usage: " << 12 << std::endl;
        font.Print(Site, 4);
    });
    EXPECT_FALSE(errors.empty());
    ExpectOnly(errors,
               {{NotFound, Site}, {"Font file corrupted", Site}, {"Conversion failed", FontSource}},
               2);
}

// Stars, the pointer and the overlay, as the program draws a frame.
class Frame : public OutOfMemory {
protected:
    void SetUp() override
    {
        OutOfMemory::SetUp();
        for (VelkornSprite* star : {&star, &uncachedStar}) {
            star->SetVelkorn(Site, 1, &context);
            star->Load(Site, 2, "star.png");
            star->SetFiltering(Site, 3, true);
        }
        uncachedStar.SetCaching(Site, 4, false);
        pointer.Load(Site, 5, "cursor.png");
        for (VelkornFont* font : {&font, &untouchedFont}) font->Load(Site, 6, "font.png");
    }

    static void Draw(VelkornSprite& star, VelkornFont& font, VelkornSprite& pointer,
                     Velkorn& context, double scale)
    {
        context.Clear(Site, 10, 0, 0, 0);
        context.ClearEvents(Site, 11);
        star.Scale(Site, 12, 300, 300, scale, scale);
        star.Scale(Site, 13, 500, 300, scale, scale);
        font(Site, 14) << "Camera: " << -512 << ", " << -384 << ", " << 0.5 << std::endl
                       << "Calculations per frame: " << 5 << std::endl;
        font.SetPosition(Site, 15, 5, 5);
        font.Print(Site, 16);
        pointer.Draw(Site, 17, 600, 400);
        context.Flip(Site, 18);
    }

    // A frame drawn with the star and the font used so far, pixel for pixel as it is drawn with
    // those that never met a failure.
    void ExpectWhole(double scale)
    {
        Draw(uncachedStar, untouchedFont, pointer, context, scale);
        const std::vector<Uint16> expected = Screen();
        Draw(star, font, pointer, context, scale);
        EXPECT_TRUE(Screen() == expected) << "scale " << scale;
    }

    VelkornSprite star;
    VelkornSprite uncachedStar;
    VelkornSprite pointer{Site, 7, &context};
    VelkornFont font{Site, 8, &context};
    VelkornFont untouchedFont{Site, 9, &context};
};

// Each run draws stars of a new size, so that every run has results to keep.
TEST_F(Frame, IsDrawnAndTheNextOneWhole)
{
    double scale = 0.3;
    const auto errors = WithEachAllocationFailing([&] {
        scale += 0.01;
        Draw(star, font, pointer, context, scale);
    });
    EXPECT_TRUE(errors.empty());
    for (const double next : {scale, scale + 0.01}) ExpectWhole(next);
}

// The text whose writing failed is lost, but not the text after it.
TEST_F(Frame, TextAfterAFailedWriteIsPrintedWhole)
{
    failingnew::FailAfter(0);
    font(Site, 20) << "Longer than a string holds without memory of its own: " << 12;
    failingnew::Off();
    ASSERT_TRUE(failingnew::Failed()) << "the text was written without allocating";
    font.Print(Site, 21);
    ExpectWhole(0.5);
}

}  // namespace
