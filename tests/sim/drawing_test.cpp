#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "draws.h"
#include "simtest.h"

namespace {

class DrawingTest : public SystemTest {
protected:
    std::vector<Uint16> Frame(bool caching)
    {
        system->SetCaching(caching);
        ClearScreen();
        system->Draw();
        return Screen();
    }
};

// Stars of every key's mass and of merged masses, overlapping, all over the screen and beyond its
// edges, drawn with the test's square without alpha channel and with the program's star image
// with one.
TEST_F(DrawingTest, CachedFramesShowWhatUncachedFramesShow)
{
    const std::string images[] = {"", RepositoryFile("data/star.png")};
    for (const std::string& image : images) {
        SCOPED_TRACE(image.empty() ? "key colour" : image);
        if (!image.empty()) {
            std::ofstream(stars->Path() + "/data/star.png", std::ios::binary)
                << std::ifstream(image, std::ios::binary).rdbuf();
        }
        Reload();
        std::mt19937 random(4);
        for (int i = 0; i < 300; ++i)
            Add({DrawFloat(random, -100, 1124), DrawFloat(random, -100, 868), 0, 0,
                 static_cast<float>(1 << DrawInt(random, 0, 9))});
        for (const float mass : {3.0f, 700.0f, 5000.0f}) Add({500, 400, 0, 0, mass});
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            system->Calculate();
            const std::vector<Uint16> filled = Frame(true);
            const std::vector<Uint16> uncached = Frame(false);
            const std::vector<Uint16> kept = Frame(true);
            ClearScreen();
            ASSERT_NE(uncached, Screen());
            EXPECT_TRUE(filled == uncached);
            EXPECT_TRUE(kept == uncached);
        }
    }
}

}  // namespace
