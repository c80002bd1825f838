#include <gtest/gtest.h>

#include <dlfcn.h>

#include "screen.h"
#include "sdlkind.h"

namespace {

class SdlKind : public ScreenTest {};

// sdl12-compat runs over SDL 2, which it has loaded by the time the video runs; classic SDL 1.2
// loads no SDL 2. A wrong answer would skip on classic SDL what only classic SDL can show.
TEST_F(SdlKind, CompatIsTheOneOverSdl2)
{
    void* sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_EQ(SdlCompat(), sdl2 != nullptr) << SdlName();
    if (sdl2 != nullptr) dlclose(sdl2);
}

}  // namespace
