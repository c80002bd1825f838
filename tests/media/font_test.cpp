/*
 * Tests the font through what reaches the screen and through the errors it throws. An image of
 * bars in distinct colours is drawn, written to a file and loaded, so a pixel read back after
 * printing tells which glyph landed where; the SDL spy counts blits and releases where pixels
 * cannot tell. The font takes its text from a stream and draws it on Print at a pen that
 * SetPosition moves and printing advances, so the tests go bind, load, position, write, print.
 * Failures are compared by message, file and line, which is why failing calls carry line numbers
 * of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "expect_error.h"
#include "mediatest.h"
#include "media/velkornfont.h"
#include "media/velkornsprite.h"
#include "picture.h"
#include "sdlkind.h"
#include "sdlspy.h"

namespace {

// Errors thrown by a glyph carry this path instead of the test's Site, so it serves both as the
// file expected in the error and as the place to look up the line.
const std::string FontSource = "media/velkornfont.cpp";

// Red steps by 16 within a row of sixteen bars and green by 32 from row to row, far enough apart
// to stay distinct on a 16-bit screen. Bar 93 gets red 13 * 16 + 8 = 216 and green 5 * 32 + 16 =
// 176. The fixed blue of 200 keeps every bar apart from black and magenta.
Rgba BarColour(int bar)
{
    return {static_cast<Uint8>(bar % 16 * 16 + 8), static_cast<Uint8>(bar / 16 * 32 + 16), 200,
            255};
}

// A font image of full-height bars, each in a colour of its own, so that the screen shows which
// glyph was drawn where. Bar i is 2 + i % 3 pixels wide, with 1 + i % 2 empty columns before it.
struct Strip {
    int height = 15;
    int bars = 94;
    int tail = 1;  // empty columns after the last bar
    bool alpha = true;

    static int Width(int bar) { return 2 + bar % 3; }
    static int Gap(int bar) { return 1 + bar % 2; }

    // Adds up the widths and gaps before the bar: Left(0) is 1, Left(1) is 1 + 2 + 2 = 5 and
    // Left(2) is 5 + 3 + 1 = 9. Tests also use it to find the columns they damage.
    int Left(int bar) const
    {
        int left = Gap(0);
        for (int before = 0; before < bar; ++before) left += Width(before) + Gap(before + 1);
        return left;
    }

    Picture Draw() const
    {
        // The background has to be what the font takes for empty: fully transparent black in an
        // alpha image, magenta in one without alpha. The width ends exactly tail columns after the
        // last bar.
        Picture picture(Left(bars - 1) + Width(bars - 1) + tail, height,
                        alpha ? TransparentBlack : Magenta);
        for (int bar = 0; bar < bars; ++bar)
            picture.Fill(Left(bar), 0, Width(bar), height, BarColour(bar));
        return picture;
    }
};

// Glyphs start at '!', since a space has none: '!' is bar 0, 'A' is bar 32 and '~' is bar 93,
// which makes 94 in all.
int Bar(char character)
{
    return character - '!';
}

class Font : public MediaTest {
protected:
    // The line is passed on to the font, so that a test of a failing load can tell its own call
    // site in the error.
    void Load(const Picture& picture, bool alpha, int line = 1)
    {
        const ImageFile image(picture, alpha);
        font.Load(Site, line, image.Path());
    }

    void Load(const Strip& shape) { Load(shape.Draw(), shape.alpha); }

    // Moves the pen first; the overload without a position prints wherever the last print left it,
    // which the tests of the pen depend on.
    void Print(int x, int y, const std::string& text)
    {
        font.SetPosition(Site, 1, x, y);
        Print(text);
    }

    void Print(const std::string& text)
    {
        font(Site, 2) << text;
        font.Print(Site, 3);
    }

    // The bar drawn with its top-left corner at (x, y), whole and no larger.
    void ExpectBarAt(int bar, int x, int y)
    {
        SCOPED_TRACE(testing::Message() << "bar " << bar << " at " << x << ", " << y);
        // The colour is compared as the screen can show it, not as it was put in the image.
        const Rgb colour = Shown(BarColour(bar));
        // Two opposite corners must have the colour and the pixel beyond each side must not, which
        // catches a glyph cut too wide or shifted. The height comes from the fixture's strip, so a
        // test that loads another height has to set it there, and x and y must be at least 1 for
        // the pixels before them to exist.
        const int right = x + Strip::Width(bar) - 1;
        const int bottom = y + strip.height - 1;
        EXPECT_EQ(At(x, y), colour);
        EXPECT_EQ(At(right, bottom), colour);
        EXPECT_NE(At(x - 1, y), colour);
        EXPECT_NE(At(right + 1, y), colour);
        EXPECT_NE(At(x, y - 1), colour);
        EXPECT_NE(At(x, bottom + 1), colour);
    }

    Strip strip;
    // Binding at construction asks only for a context that is not null; it need not be running
    // yet.
    VelkornFont font{Site, 1, &context};
    // No test initializes this one, so it stands for a context that exists but does not run.
    Velkorn stopped;
};

using FontOperation = std::function<void(VelkornFont&, int)>;

// The operations that need a loaded font and a running context, each called with its own line.
std::vector<std::pair<const char*, FontOperation>> NeedingAFont()
{
    return {
        {"GetHeight", [](VelkornFont& f, int line) { f.GetHeight(Site, line); }},
        {"operator()", [](VelkornFont& f, int line) { f(Site, line) << "x"; }},
        {"SetPosition", [](VelkornFont& f, int line) { f.SetPosition(Site, line, 1, 2); }},
        {"Print", [](VelkornFont& f, int line) { f.Print(Site, line); }},
    };
}

// Each operation gets its own line, 301 to 304, so an error left over from one cannot pass for
// that of another.
void ExpectEveryUseFails(VelkornFont& font, const std::string& message)
{
    int line = 300;
    for (auto& [name, operation] : NeedingAFont()) {
        SCOPED_TRACE(name);
        ++line;
        // Before C++20 a lambda cannot capture a structured binding by name, hence the reference
        // made in the capture.
        ExpectError([&, &operation = operation] { operation(font, line); }, message, Site, line);
    }
}

}  // namespace

TEST_F(Font, BindingNeedsAContextAndForSetVelkornARunningOne)
{
    ExpectError([] { VelkornFont(Site, 11, nullptr); }, "Target Velkorn not defined", Site, 11);
    // The constructor accepts the stopped context that SetVelkorn refuses below.
    VelkornFont later(Site, 1, &stopped);
    ExpectError([&] { later.SetVelkorn(Site, 12, nullptr); }, "Target Velkorn not defined", Site,
                12);
    ExpectError([&] { later.SetVelkorn(Site, 13, &stopped); }, "Target Velkorn not running", Site,
                13);
    // The refused calls leave the font usable: it can still be bound to a running context and
    // loaded.
    later.SetVelkorn(Site, 2, &context);
    const ImageFile image(strip.Draw(), strip.alpha);
    later.Load(Site, 3, image.Path());
    EXPECT_EQ(later.GetHeight(Site, 4), strip.height);
}

TEST_F(Font, LoadChecksItsContextFirst)
{
    // The file is missing in all three loads, so a message about the context shows that it was
    // checked before the file was opened.
    VelkornFont unbound;
    ExpectError([&] { unbound.Load(Site, 21, "missing.png"); }, "Target Velkorn not defined", Site,
                21);
    VelkornFont idle(Site, 1, &stopped);
    ExpectError([&] { idle.Load(Site, 22, "missing.png"); }, "Velkorn not initialized", Site, 22);
    ExpectError([&] { font.Load(Site, 23, "missing.png"); },
                "File not found or the file is corrupted", Site, 23);
}

TEST_F(Font, UnloadedFontRefusesEveryUse)
{
    ExpectEveryUseFails(font, "Font not loaded");
}

TEST_F(Font, FontWithoutRunningContextRefusesEveryUse)
{
    // Loaded first, so that the stopped context is the only thing wrong.
    Load(strip);
    context.Quit(Site, 1);
    ExpectEveryUseFails(font, "Velkorn not initialized");
    // This font has neither a context nor glyphs, and the message is about the context: that check
    // comes before the one for a loaded font.
    VelkornFont unbound;
    ExpectEveryUseFails(unbound, "Velkorn not initialized");
}

// One way to vary the image. The strip is changed before it is drawn and the picture after, so a
// case can alter the layout, single pixels or both.
struct Shape {
    const char* name;
    std::function<void(Strip&)> strip;
    // Changes to the drawn image, given the strip it was drawn from.
    std::function<void(Picture&, const Strip&)> image;
    bool loads;
};

std::ostream& operator<<(std::ostream& out, const Shape& shape)
{
    return out << shape.name;
}

void AsIs(Strip&) {}
void Untouched(Picture&, const Strip&) {}

class FontShape : public Font, public ::testing::WithParamInterface<Shape> {};

// Whether the image cuts into 94 glyphs; when it does, the last character draws the 94th bar.
TEST_P(FontShape, CutsIntoItsGlyphsOrFails)
{
    // Changes the fixture's own strip, since the later look at the screen and the choice of alpha
    // both go by it.
    GetParam().strip(strip);
    Picture picture = strip.Draw();
    GetParam().image(picture, strip);
    if (!GetParam().loads) {
        ExpectError([&] { Load(picture, strip.alpha, 31); }, "Font file corrupted", Site, 31);
        return;
    }
    Load(picture, strip.alpha);
    Print(10, 10, "~");
    ExpectBarAt(93, 10, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Images, FontShape,
    ::testing::Values(Shape{"94 glyphs", AsIs, Untouched, true},
                      Shape{"93 glyphs", [](Strip& s) { s.bars = 93; }, Untouched, false},
                      Shape{"last glyph at the edge", [](Strip& s) { s.tail = 0; }, Untouched,
                            false},
                      Shape{"extra glyphs", [](Strip& s) { s.bars = 97; }, Untouched, true},
                      Shape{"without alpha", [](Strip& s) { s.alpha = false; }, Untouched, true},
                      // A transparent pixel that is not black is ink: it joins two glyphs into one.
                      Shape{"transparent white between glyphs", AsIs,
                            [](Picture& p, const Strip& s) {
                                // Bar 10 starts at column 45 and has a gap of one column, so a
                                // single pixel in column 44 closes it: bars 9 and 10 become one
                                // glyph and only 93 are left.
                                p.Set(s.Left(10) - 1, 3, {255, 255, 255, 0});
                            },
                            false},
                      Shape{"black between glyphs without alpha", [](Strip& s) { s.alpha = false; },
                            [](Picture& p, const Strip& s) {
                                // Without alpha the background is magenta, so black counts as ink
                                // here, although transparent black is empty in an alpha image.
                                p.Set(s.Left(10) - 1, 3, {0, 0, 0, 255});
                            },
                            false}));

TEST_F(Font, GlyphWithAGapBecomesTwoAndShiftsTheRest)
{
    strip.bars = 95;
    Picture picture = strip.Draw();
    ASSERT_EQ(Strip::Width(1), 3);
    // Blanks the middle of the three columns of bar 1, which is then cut into two glyphs of one
    // column. Each later bar moves up one place: '$', glyph 3, draws bar 2, and '~', glyph 93,
    // draws bar 92.
    picture.Fill(strip.Left(1) + 1, 0, 1, strip.height, TransparentBlack);
    Load(picture, true);
    Print(10, 10, "$");
    ExpectBarAt(2, 10, 10);
    Print(50, 10, "~");
    ExpectBarAt(92, 50, 10);
}

TEST_F(Font, LettersFollowEachOtherOnePixelApart)
{
    Load(strip);
    Print(5, 5, "AB");
    ExpectBarAt(Bar('A'), 5, 5);
    // 'A' is bar 32 and 4 pixels wide, so 'B' starts at 5 + 4 + 1 = 10.
    ExpectBarAt(Bar('B'), 5 + Strip::Width(Bar('A')) + 1, 5);
}

TEST_F(Font, NewlineGoesBackToTheLineStartOneImageHeightDown)
{
    Load(strip);
    Print(5, 5, "a\nb");
    ExpectBarAt(Bar('a'), 5, 5);
    ExpectBarAt(Bar('b'), 5, 5 + strip.height);
}

struct SpaceCase {
    int height;
    int advance;
};

std::ostream& operator<<(std::ostream& out, const SpaceCase& c)
{
    return out << "height " << c.height;
}

class FontSpace : public Font, public ::testing::WithParamInterface<SpaceCase> {};

// The third is rounded down: heights 15, 16 and 17 all give 5, and 18 gives 6. At height 15 the
// second '!' starts at 10 + 2 + 1 + 5 = 18.
TEST_P(FontSpace, AdvancesByAThirdOfTheHeight)
{
    strip.height = GetParam().height;
    Load(strip);
    Print(10, 10, "! !");
    ExpectBarAt(0, 10, 10);
    ExpectBarAt(0, 10 + Strip::Width(0) + 1 + GetParam().advance, 10);
}

INSTANTIATE_TEST_SUITE_P(Heights, FontSpace,
                         ::testing::Values(SpaceCase{15, 5}, SpaceCase{16, 5}, SpaceCase{17, 5},
                                           SpaceCase{18, 6}));

struct Continuation {
    const char* first;
    int x;  // where q lands, as offsets from (10, 10): in p's widths plus one, and image heights
    int y;
};

std::ostream& operator<<(std::ostream& out, const Continuation& c)
{
    // Index 1 is the terminating zero when the text is a single letter, so reading it is valid for
    // any text that is not empty.
    return out << (c.first[1] == '\n' ? "after a line" : "after a letter");
}

class FontPen : public Font, public ::testing::WithParamInterface<Continuation> {};

TEST_P(FontPen, StaysWherePrintingLeftIt)
{
    Load(strip);
    Print(10, 10, GetParam().first);
    // Printed without setting a position. 'p' is 3 pixels wide, so after "p" the 'q' lands at (14,
    // 10), and after "p\n" at (10, 25).
    Print("q");
    const int x = 10 + GetParam().x * (Strip::Width(Bar('p')) + 1);
    const int y = 10 + GetParam().y * strip.height;
    ExpectBarAt(Bar('q'), x, y);
}

INSTANTIATE_TEST_SUITE_P(Texts, FontPen,
                         ::testing::Values(Continuation{"p\n", 0, 1}, Continuation{"p", 1, 0}));

struct ByteCase {
    unsigned char byte;
    int bar;
};

std::ostream& operator<<(std::ostream& out, const ByteCase& c)
{
    return out << "byte " << int(c.byte);
}

class FontByte : public Font, public ::testing::WithParamInterface<ByteCase> {};

// Bytes without a glyph of their own: control bytes draw the first glyph; 127 and the bytes
// above ASCII draw the last.
TEST_P(FontByte, DrawsTheNearestGlyph)
{
    Load(strip);
    // Built with a length rather than from a C string, because byte 0 would otherwise end the text
    // before it began.
    Print(10, 10, std::string(1, static_cast<char>(GetParam().byte)));
    ExpectBarAt(GetParam().bar, 10, 10);
}

INSTANTIATE_TEST_SUITE_P(Bytes, FontByte,
                         ::testing::Values(ByteCase{'\t', 0}, ByteCase{0, 0}, ByteCase{1, 0},
                                           ByteCase{31, 0}, ByteCase{127, 93}, ByteCase{128, 93},
                                           ByteCase{255, 93}));

TEST_F(Font, PrintWithoutTextDrawsNothingAndKeepsThePen)
{
    Load(strip);
    font.SetPosition(Site, 1, 5, 5);
    font.Print(Site, 2);
    // Holds only while loading and positioning blit nothing to the screen themselves.
    EXPECT_TRUE(sdlspy::screenBlits.empty());
    Print("A");
    ExpectBarAt(Bar('A'), 5, 5);
}

TEST_F(Font, PrintEmptiesTheStream)
{
    Load(strip);
    Print(5, 5, "AB");
    EXPECT_EQ(sdlspy::screenBlits.size(), 2u);
    EXPECT_EQ(font(Site, 1).str(), "");
    // With the stream empty this print adds no blit, so the count stays at the two made for "AB".
    font.Print(Site, 2);
    EXPECT_EQ(sdlspy::screenBlits.size(), 2u);
}

TEST_F(Font, FailedPrintKeepsItsText)
{
    Load(strip);
    font.SetPosition(Site, 1, 5, 5);
    font(Site, 2) << "A";
    context.Quit(Site, 3);
    ExpectError([&] { font.Print(Site, 41); }, "Velkorn not initialized", Site, 41);
    // Neither the text nor the pen is set again: both have to survive the failed print for 'A' to
    // appear at (5, 5).
    context.Initialize(Site, 4, surface);
    font.Print(Site, 5);
    ExpectBarAt(Bar('A'), 5, 5);
}

TEST_F(Font, FailedLoadKeepsAnUnloadedFontUnloaded)
{
    ExpectError([&] { font.Load(Site, 51, "missing.png"); },
                "File not found or the file is corrupted", Site, 51);
    ExpectError([&] { font.GetHeight(Site, 52); }, "Font not loaded", Site, 52);
    Strip broken = strip;
    // This load opens its file and fails only when the glyphs run out after ten, later than the
    // missing file does; the font must count as unloaded all the same.
    broken.bars = 10;
    ExpectError([&] { Load(broken.Draw(), true, 53); }, "Font file corrupted", Site, 53);
    ExpectError([&] { font.GetHeight(Site, 54); }, "Font not loaded", Site, 54);
}

TEST_F(Font, FailedLoadKeepsALoadedFontLoaded)
{
    Load(strip);
    ExpectError([&] { font.Load(Site, 55, "missing.png"); },
                "File not found or the file is corrupted", Site, 55);
    Print(5, 5, "! !");
    // The space is checked as well as the letters, since its advance comes from the line height
    // that the failed load must not disturb.
    ExpectBarAt(0, 5 + Strip::Width(0) + 1 + strip.height / 3, 5);

    // Cut part-way: the glyphs cut so far are replaced, and the font stays usable.
    Strip broken = strip;
    broken.bars = 10;
    broken.height = 20;
    ExpectError([&] { Load(broken.Draw(), true, 56); }, "Font file corrupted", Site, 56);
    // The height is that of the first glyph, which the failed load has already replaced with one
    // 20 pixels high.
    EXPECT_EQ(font.GetHeight(Site, 57), broken.height);
    Print(5, 50, "A");
    // 'A' is glyph 32, beyond the ten that were replaced, so it is still the old bar, 15 pixels
    // high, as the strip says.
    ExpectBarAt(Bar('A'), 5, 50);
}

TEST_F(Font, GlyphsFailWithTheFontsOwnSite)
{
    Load(strip);
    sdlspy::screenBlitFails = true;
    // The expected line is found by the text of the call in the font's source, so it follows edits
    // there, but rewording that call means changing this text too.
    ExpectError([&] { Print(5, 5, "A"); }, "SDL_BlitSurface", FontSource,
                SourceLine(FontSource, "glyph.Draw("));
    // The spy records a blit even when it makes it fail, so one entry shows that the drawing was
    // tried once.
    EXPECT_EQ(sdlspy::screenBlits.size(), 1u);
}

// Glyphs keep the context of their load; the font's line height asks the first of them.
TEST_F(Font, LineHeightAsksTheFirstGlyphWithTheFontsOwnSite)
{
    Velkorn first;
    first.Initialize(Site, 1, surface);
    VelkornFont moved(Site, 2, &first);
    const ImageFile image(strip.Draw(), strip.alpha);
    moved.Load(Site, 3, image.Path());
    // The font now has a running context and passes its own check; its glyphs still hold the first
    // one, which stops next. The error therefore has to come from the glyph.
    moved.SetVelkorn(Site, 4, &context);
    first.Quit(Site, 5);
    const int line = SourceLine(FontSource, "glyphs.front().GetHeight(");
    ExpectError([&] { moved.GetHeight(Site, 61); }, "Velkorn not initialized", FontSource, line);
    // A newline moves the pen down by the line height, so printing it fails at the same line of
    // the font as GetHeight does.
    moved(Site, 6) << "\n";
    ExpectError([&] { moved.Print(Site, 62); }, "Velkorn not initialized", FontSource, line);
}

TEST_F(Font, ColumnsHoldInkWhereAPixelDiffersFromTheBackground)
{
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "alpha" : "key");
        Picture picture(4, 3, alpha ? TransparentBlack : Magenta);
        // The ink lies in the bottom row of one column and the top row of another, so a scan that
        // skips either end misses it. In the alpha image the first pixel differs from the
        // background in alpha alone, and the second has the lowest alpha above zero.
        picture.Set(1, 2, {0, 0, 0, 255});
        picture.Set(3, 0, {255, 255, 255, 1});
        const OwnedSurface surface = picture.Surface(alpha);
        SDL_Surface* image = surface.get();
        EXPECT_FALSE(font.GetColumn(Site, 1, image, 0));
        EXPECT_TRUE(font.GetColumn(Site, 2, image, 1));
        EXPECT_FALSE(font.GetColumn(Site, 3, image, 2));
        EXPECT_TRUE(font.GetColumn(Site, 4, image, 3));
        // Columns run from 0 to 3 in this image; the first one past each end is refused with an
        // error instead of being read.
        ExpectError([&] { font.GetColumn(Site, 71, image, 4); }, "Font file corrupted", Site, 71);
        ExpectError([&] { font.GetColumn(Site, 72, image, -1); }, "Font file corrupted", Site, 72);
    }
}

namespace {

// An alpha sprite, 3 pixels wide, with ink in its middle column only, after its first draw.
VelkornSprite DrawnInkInTheMiddle(Velkorn& context)
{
    Picture picture(3, 2, TransparentBlack);
    picture.Set(1, 1, {255, 255, 255, 255});
    const ImageFile file(picture, true);
    VelkornSprite sprite(Site, 1, &context);
    sprite.Load(Site, 2, file.Path());
    sprite.Draw(Site, 3, 0, 0);
    return sprite;
}

void ExpectInkInTheMiddle(const VelkornFont& font, SDL_Surface* image)
{
    EXPECT_FALSE(font.GetColumn(Site, 5, image, 0));
    EXPECT_TRUE(font.GetColumn(Site, 6, image, 1));
    EXPECT_FALSE(font.GetColumn(Site, 7, image, 2));
}

}  // namespace

TEST_F(Font, ColumnsReadFromADrawnImage)
{
    // The sprite is held in a variable because the surface belongs to it and has to outlive the
    // reading.
    const VelkornSprite sprite = DrawnInkInTheMiddle(context);
    ExpectInkInTheMiddle(font, sprite.GetSurface(Site, 4));
}

// Classic SDL run-length encodes a drawn alpha image: it has to be locked to be read.
TEST_F(Font, ColumnsReadFromAnEncodedImage)
{
    if (SdlCompat()) GTEST_SKIP() << NoRunLengthEncoding();
    const VelkornSprite sprite = DrawnInkInTheMiddle(context);
    SDL_Surface* image = sprite.GetSurface(Site, 4);
    // Without this the test could pass on a plain surface and prove nothing about encoded ones.
    ASSERT_TRUE(SDL_MUSTLOCK(image)) << "the draw encoded nothing";
    ExpectInkInTheMiddle(font, image);
}

// The glyphs' images go with the font while SDL's video runs. After SDL_Quit, which the program
// calls before its globals are destroyed, none is freed: freeing would use the state SDL tore
// down (the video device's, for a driver's hardware surfaces).
TEST_F(Font, GlyphImagesGoWithTheFontWhileSDLRunsAndStayOnceItHasQuit)
{
    const ImageFile image(Strip().Draw(), true);
    {
        VelkornFont loaded(Site, 1, &context);
        loaded.Load(Site, 2, image.Path());
        // Comes last in the block, so that releases made while loading are not counted and only
        // those of the destructor are: one for each of the 94 glyphs.
        sdlspy::Reset();
    }
    EXPECT_EQ(sdlspy::releases, 94);

    // Held by pointer so that it can be destroyed at a chosen moment, after SDL has quit. It hides
    // the fixture's font of the same name.
    auto font = std::make_unique<VelkornFont>(Site, 3, &context);
    font->Load(Site, 4, image.Path());
    context.Quit(VK_HERE);
    SDL_Quit();
    // Clears whatever quitting released, so the count that follows belongs to the font's
    // destruction alone.
    sdlspy::Reset();
    font.reset();
    EXPECT_EQ(sdlspy::releases, 0);
}
