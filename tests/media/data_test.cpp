// The images committed in data/, as the program loads them.

#include <gtest/gtest.h>

#include <SDL/SDL_image.h>

#include <map>
#include <string>

#include "mediatest.h"
#include "picture.h"
#include "media/velkornfont.h"
#include "media/velkornsprite.h"
#include "sdlspy.h"

namespace {

// Unpacks the pixel with the sprite image's own format, so the sprite must be loaded and (x, y)
// lie inside it. Callers first assert that the format has an alpha mask: without one SDL_GetRGBA
// answers 255 for any pixel.
Uint8 AlphaAt(VelkornSprite& sprite, Sint16 x, Sint16 y)
{
    Uint8 r, g, b, a;
    SDL_GetRGBA(sprite.GetPixel(Site, 1, x, y), sprite.GetSurface(Site, 2)->format, &r, &g, &b, &a);
    return a;
}

}  // namespace

using Data = MediaTest;

TEST_F(Data, FontHasAPlausibleGlyphForEveryCharacter)
{
    VelkornFont font(Site, 1, &context);
    font.Load(Site, 2, RepositoryFile("data/font.png"));
    const int height = font.GetHeight(Site, 3);
    EXPECT_GE(height, 13);
    EXPECT_LE(height, 16);

    // Each glyph is one blit, as wide as the glyph.
    std::string all;
    // From '!' (33) to '~' (126): 94 characters, the space left out.
    for (char c = '!'; c <= '~'; ++c) all += c;
    font(Site, 4) << all;
    font.Print(Site, 5);
    // Fatal, because the loop below takes blit i for character i and would read past the end of a
    // shorter list.
    ASSERT_EQ(sdlspy::screenBlits.size(), all.size());
    std::map<char, int> width;
    for (size_t i = 0; i < all.size(); ++i) {
        width[all[i]] = sdlspy::screenBlits[i].from.w;
        EXPECT_EQ(sdlspy::screenBlits[i].from.h, height) << all[i];
        EXPECT_GE(width[all[i]], 1) << all[i];
        EXPECT_LE(width[all[i]], height) << all[i];
    }
    EXPECT_GT(width['W'], width['i']);
    EXPECT_GT(width['m'], width['l']);
    EXPECT_GT(width['"'], width['\'']);
}

// The font is cut where pixels differ from transparent black, so transparent pixels must be
// exactly that, and every glyph one run of inked columns: a glyph in two runs would shift all
// that follow it.
TEST_F(Data, FontImageIsOneRunPerGlyphOnTransparentBlack)
{
    const OwnedSurface decoded(IMG_Load(RepositoryFile("data/font.png").c_str()));
    SDL_Surface* image = decoded.get();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->format->Amask, 0u);
    // The loop below reads each pixel as one Uint32, which holds for four-byte pixels only.
    ASSERT_EQ(image->format->BytesPerPixel, 4);
    for (int y = 0; y < image->h; ++y) {
        // The pitch counts bytes and may exceed the width times four, so the row is found in bytes
        // before the cast.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(image->pixels) +
                                                          y * image->pitch);
        for (int x = 0; x < image->w; ++x) {
            if ((row[x] & image->format->Amask) != 0) continue;
            EXPECT_EQ(row[x], 0u) << x << ", " << y;
        }
    }

    // Stays unloaded: GetColumn reads the image it is given, not the font's glyphs.
    VelkornFont font(Site, 1, &context);
    int runs = 0;
    bool inked = false;
    for (int column = 0; column < image->w; ++column) {
        const bool ink = font.GetColumn(Site, 2, image, column);
        // A run counts where ink follows an empty column: empty, ink, ink, empty, ink makes two.
        if (ink && !inked) ++runs;
        inked = ink;
    }
    EXPECT_EQ(runs, 94);
    EXPECT_FALSE(inked) << "the last column holds ink";
}

TEST_F(Data, CursorPointsFromPixelOneOne)
{
    VelkornSprite cursor(Site, 1, &context);
    cursor.Load(Site, 2, RepositoryFile("data/cursor.png"));
    ASSERT_NE(cursor.GetSurface(Site, 3)->format->Amask, 0u);
    EXPECT_EQ(AlphaAt(cursor, 1, 1), 255);
    // All of row 0 and column 0 is transparent, so the opaque pixel at (1, 1) is the first one on
    // the diagonal from the corner.
    for (Sint16 i = 0; i < cursor.GetWidth(Site, 4); ++i) EXPECT_EQ(AlphaAt(cursor, i, 0), 0);
    for (Sint16 i = 0; i < cursor.GetHeight(Site, 5); ++i) EXPECT_EQ(AlphaAt(cursor, 0, i), 0);
}

TEST_F(Data, StarIsRoundAndFadesOut)
{
    VelkornSprite star(Site, 1, &context);
    star.Load(Site, 2, RepositoryFile("data/star.png"));
    EXPECT_EQ(star.GetWidth(Site, 3), 64);
    EXPECT_EQ(star.GetHeight(Site, 4), 64);
    ASSERT_NE(star.GetSurface(Site, 5)->format->Amask, 0u);
    EXPECT_EQ(AlphaAt(star, 32, 32), 255);
    EXPECT_EQ(AlphaAt(star, 0, 0), 0);
    EXPECT_EQ(AlphaAt(star, 63, 63), 0);
    EXPECT_EQ(AlphaAt(star, 0, 32), 0);
    EXPECT_GT(AlphaAt(star, 16, 32), 0);
    EXPECT_LT(AlphaAt(star, 16, 32), 255);
    // 16 pixels left of (32, 32) and 16 above it: equal alpha at equal distance is what shows the
    // star to be round, and the two checks before place that alpha strictly between 0 and 255.
    EXPECT_EQ(AlphaAt(star, 16, 32), AlphaAt(star, 32, 16));
}
