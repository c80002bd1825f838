// Every call that the program makes into the library names its own line when it fails. Each
// case brings the failure about just before the call it pins: through the hook on the mouse
// read, or through a spy in place of the font's stream that sees each line as it is written.

#include <gtest/gtest.h>

#include <functional>
#include <streambuf>
#include <string>

#include "app_fixture.h"
#include "expect_error.h"
#include "repository.h"

namespace {

const std::string Drovna = "app/drovna.cpp";

int LineWith(const std::string& text)
{
    return SourceLine(Drovna, text);
}

// Stands in for the font's stream and calls its hook once the given number of lines is written.
class LineSpy : public std::streambuf {
public:
    LineSpy(int lines, std::function<void()> hook) : lines(lines), hook(std::move(hook)) {}

protected:
    int overflow(int c) override
    {
        if (c == '\n' && --lines == 0) hook();
        return c;
    }

private:
    int lines;
    std::function<void()> hook;
};

// Runs the call with the font's stream replaced by the spy.
template <typename Call>
void WithLineSpy(LineSpy& spy, Call call)
{
    std::ostream& stream = VekFont(VK_HERE);
    std::streambuf* const own = stream.rdbuf(&spy);
    call();
    stream.rdbuf(own);
}

void ForgetKeyboard()
{
    VekKb = VelkornKeyboard();
}

// Runs the hook at the given mouse read from now on, counted from 1.
void AtMouseRead(int read, std::function<void()> hook)
{
    fakesdl::onMouseRead = [read, hook, count = 0]() mutable {
        if (++count == read) hook();
    };
}

}  // namespace

class CallSites : public AppTest {
protected:
    void TearDown() override
    {
        fakesdl::onMouseRead = nullptr;
        AppTest::TearDown();
    }

    static void Restart() { Vek.Initialize(VK_HERE, SDL_GetVideoSurface()); }
};

TEST_F(CallSites, KeyQueriesNameTheirOwnLines)
{
    const std::string message = "Couldn't read keyboard's status";
    // The first query of a step.
    AtMouseRead(1, ForgetKeyboard);
    ExpectError([] { Steps(1); }, message, Drovna, LineWith("Held(VK_HERE, SDLK_ESCAPE)"));

    // The first query after the mouse is read again on the first step of following it.
    Calculate();
    Press(SDLK_f);
    AtMouseRead(2, ForgetKeyboard);
    ExpectError([] { Steps(1); }, message, Drovna, LineWith("Held(VK_HERE, SDLK_r)"));
    Lift(SDLK_f);
    fakesdl::onMouseRead = nullptr;

    // The first query of a frame, and the one after the overlay.
    Calculate();
    ForgetKeyboard();
    ExpectError([] { Draw(); }, message, Drovna, LineWith("Held(VK_HERE, SDLK_c)"));

    Calculate();
    LineSpy spy(14, ForgetKeyboard);
    WithLineSpy(spy, [&] {
        ExpectError([] { Draw(); }, message, Drovna, LineWith("SDLK_f)) DrawPointer"));
    });
}

// The camera watches a display of its own, which keeps running when the program's stops.
TEST_F(CallSites, BothPointerWarpsNameTheirOwnLines)
{
    Velkorn display;
    display.Initialize(VK_HERE, SDL_GetVideoSurface());
    Camera.Load(&display);
    const auto stop = [] { Vek.Quit(VK_HERE); };
    Press(SDLK_f);

    AtMouseRead(1, stop);
    ExpectError([] { Steps(1); }, "Velkorn not initialized", Drovna,
                LineWith("if (!fpressed) {") + 1);

    Restart();
    fakesdl::onMouseRead = nullptr;
    Steps(1);
    AtMouseRead(1, stop);
    ExpectError([] { Steps(1); }, "Velkorn not initialized", Drovna,
                LineWith("Camera.Move(cx + mouse_x, cy + mouse_y);") + 1);

    Restart();
    Camera.Load(&Vek);
    display.Quit(VK_HERE);
}

// The overlay writes its lines through a helper and straight into the font: a failure in either
// names the line of the overlay's write, not one of the helper's own. Each case counts the lines
// written before its own.
TEST_F(CallSites, OverlayWritesNameTheirOwnLines)
{
    const struct {
        int before;
        const char* write;
    } cases[] = {
        {3, "WriteLine(VK_HERE, \"E - Fast remove\")"},
        {12, "\"Object usage: \""},
    };
    // Nothing is cleared, so that the stopped display is first asked for by the font.
    Press(SDLK_c);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        LineSpy spy(c.before, [] { Vek.Quit(VK_HERE); });
        WithLineSpy(spy, [&] {
            ExpectError([] { Draw(); }, "Velkorn not initialized", Drovna, LineWith(c.write));
        });
        Restart();
    }
}
