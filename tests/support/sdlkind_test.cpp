#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "screen.h"
#include "sdlkind.h"

namespace {

class SdlKind : public ScreenTest {};

// sdl12-compat runs over SDL 2, which it has loaded by the time the video runs; classic SDL 1.2
// loads no SDL 2. A wrong answer would skip on classic SDL what only classic SDL can show.
TEST_F(SdlKind, CompatIsTheOneOverSdl2)
{
    const int sdl2 = Sdl2Version();
    EXPECT_EQ(SdlCompat(), sdl2 != 0) << SdlName();
    if (sdl2 != 0) {
        EXPECT_GE(sdl2, 20000);
        EXPECT_LT(sdl2, 30000);
    }
}

// The test presets of sdl12-compat ask for it (DROVNA_SDL) through a library path of their own: a
// path that finds no sdl12-compat would run the tests again on classic SDL and call them passed.
TEST_F(SdlKind, IsTheOneTheRunAsksFor)
{
    const char* asked = std::getenv("DROVNA_SDL");
    if (asked == nullptr) GTEST_SKIP() << "the run asks for no SDL 1.2 in particular";
    EXPECT_EQ(SdlCompat(), std::string(asked) == "sdl12-compat") << SdlName();
}

}  // namespace
