// The program with one of its three images replaced by each file of the table of bad images.
// It ends with the report at the Load of that image and status 1, or, where the file is a fine
// image for that role, runs normally until ESC, in bounded time and memory whatever the size of
// the file.

#include <gtest/gtest.h>

#include "badimages.h"
#include "harness.h"
#include "program.h"
#include "reference.h"
#include "repository.h"

using namespace harness;

namespace {

// The most memory the program may hold at once. With its own images it holds about 16 MiB on
// classic SDL and 110 MiB on sdl12-compat, most of it SDL 2's renderer (Mesa's, on Xvfb; it
// reserves gigabytes of address space, but uses little of it). The largest valid images of the
// table (33000 pixels high, 37 MB decoded) take it higher, but far from this; the gigabytes of a
// file read into memory would pass it. The sanitizers' bookkeeping holds more.
const std::uint64_t PeakMemory = std::uint64_t(256) << 20;

// libpng writes lines of its own ("libpng error: ...") on the standard error stream before the
// decoding fails; the program's report is the last three lines.
std::string LastThreeLines(const std::string& text)
{
    std::size_t start = text.size();
    for (int newlines = 0; start > 0; --start)
        if (text[start - 1] == '\n' && ++newlines == 4) break;
    return text.substr(start);
}

class BadImage : public ::testing::TestWithParam<ImageRole> {
protected:
    // The program draws its frames: the overlay shows, in the font that it has. With its own font
    // it counts a star added through the mouse, drawn with the pointer and star images given.
    void ExpectRunsNormally(Drovna& program)
    {
        if (GetParam().use == ImageRole::Font) {
            EXPECT_TRUE(WaitFor([&] { return LitBox(x.Screenshot(), OverlayArea()).w > 0; }))
                << "no overlay";
        } else {
            ASSERT_TRUE(WaitFor([&] { return ShowsOverlay(0); })) << "no overlay";
            x.MoveMouse(700, 500);
            x.Hold("0");
            EXPECT_TRUE(x.HoldButtonUntil(1, [&] { return ShowsOverlay(1); }))
                << "the overlay does not count the star";
            x.Release("0");
        }
        // Held until the program ends: a slow frame may fall between a press and its release.
        x.Hold("Escape");
        EXPECT_EQ(program.Wait(), 0);
        x.Release("Escape");
        EXPECT_EQ(program.Stderr(), "");
    }

    // Whether the overlay shows the stars now, with the view settled.
    bool ShowsOverlay(int stars)
    {
        const Image expected = RenderText(OverlayText(Settled, stars, 5));
        return Mismatches(x.Screenshot(), expected, OverlayArea()) == 0;
    }

    XServer x;
};

TEST_P(BadImage, EndsInTheReportAtItsLoadOrRunsNormally)
{
    const ImageRole& role = GetParam();
    const std::string committed = ReadFile(RepositoryFile(role.path));
    const int line = SourceLine(role.file, role.call);
    ASSERT_GT(line, 0);
    for (const ::BadImage& image : BadImages()) {
        SCOPED_TRACE(image.name);
        WorkDir work;
        work.Remove(role.path);
        image.place(work.PathOf(role.path), committed);
        Drovna program(x.Environment(), work.Path());
        const std::string& message = role.use == ImageRole::Font ? image.asFont : image.asSprite;
        if (message.empty()) {
            ExpectRunsNormally(program);
        } else {
            EXPECT_EQ(program.Wait(), 1);
            EXPECT_EQ(LastThreeLines(program.Stderr()), Report(role.file, line, message));
        }
        if (!Sanitized) {
            EXPECT_LE(program.PeakResident(), PeakMemory);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Images, BadImage, ::testing::ValuesIn(ImageRoles), [](const auto& info) {
    return std::string(info.param.use == ImageRole::Font ? "Font" : "Sprite") +
           std::to_string(info.index);
});

}  // namespace
