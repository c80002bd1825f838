/*
 * Turns the command line's arguments into a BenchOptions, or throws a UsageError whose message
 * says what was wrong. ParseOptions looks each argument up in two tables, one of bare switches and
 * one of options that take a value, and their handlers all write into the same options object.
 * Numbers, kernels and layouts pass through small parsers that accept a text only as a whole.
 * Combinations are checked after the last argument has been read, so those rules hold in whatever
 * order the options came.
 */
#include "options.h"

#include <charconv>
#include <climits>
#include <functional>
#include <map>

namespace {

// Both bounds are inclusive, and `wanted` is the phrase that completes the error message.
template <typename Number>
Number ParseNumber(const std::string& flag, const std::string& text, Number low, Number high,
                   const std::string& wanted)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Three ways to fail: no number at all or one too big for the type sets `error`, trailing
    // characters leave `stop` short of `end` ("12x" stops at the x), and the rest is the range.
    // Since from_chars skips no blanks and takes no plus sign, " 5" and "+5" are refused too.
    if (error != std::errc() || stop != end || value < low || value > high)
        throw UsageError(flag + " needs " + wanted + ", not '" + text + "'");
    return value;
}

int Count(const std::string& flag, const std::string& text)
{
    return ParseNumber<int>(flag, text, 0, INT_MAX, "a whole number of 0 or more");
}

std::optional<PAIRKERNEL> ParseKernel(const std::string& text)
{
    // An empty result means that no kernel is forced, so a caller can't tell "auto" from an option
    // never given.
    if (text == "auto") return std::nullopt;
    for (const PAIRKERNEL kernel : AllKernels)
        if (text == NameOf(kernel)) return kernel;
    // The names are written out by hand here and in Usage, while the loop follows AllKernels; a
    // change there has to be repeated in both texts.
    throw UsageError("--kernel needs auto, scalar, vector, wide, neon or simd128, not '" + text +
                     "'");
}

Layout ParseLayout(const std::string& text)
{
    if (text == "grid") return Layout::Grid;
    if (text == "screen") return Layout::Screen;
    if (text == "crowd") return Layout::Crowd;
    throw UsageError("--layout needs grid, screen or crowd, not '" + text + "'");
}

}  // namespace

const char* const Usage =
    "usage: drovna-bench [OPTION]... < SCENARIO\n"
    "Runs the sandbox's body system headless on the stars of the scenario, one \"x y vx vy mass\"\n"
    "a line, and prints the stars left; the timings go to standard error.\n"
    "  --steps N          simulation steps (default 1)\n"
    "  --random N         N stars at rest instead of the scenario\n"
    "  --seed S           with --random: the seed that places them (default 0)\n"
    "  --layout grid|screen|crowd  with --random: a grid of 64 world units, the whole screen, or\n"
    "                     a square of 160 square world units a star\n"
    "  --root DIR         run in DIR, which holds data/star.png\n"
    "  --reference        the straightforward pair pass instead of the parallel one\n"
    "  --threads T        threads of the parallel pair pass (default: every core)\n"
    "  --kernel auto|scalar|vector|wide|neon|simd128  how the parallel pass evaluates the pairs\n"
    "  --algebraic        the bench's own step with pulls by dx / r^3, for comparing speeds\n"
    "  --draw             draw a frame after every step\n"
    "  --frames F         draw F frames after the steps\n"
    "  --uncached         with --draw or --frames: transform the star anew for every star\n"
    "  --check-finite     end with status 1 at the first step that leaves a value not finite\n"
    "  --floors           what each kernel's divisions and ordered additions take per pair\n"
    "  --figures          the timings as lines of tab-separated fields, a kind and NAME=VALUE\n"
    "  --help             print this and end\n";

BenchOptions ParseOptions(const std::vector<std::string>& arguments)
{
    BenchOptions options;
    // These three record that an option was given, which its value can't show: "--seed 0",
    // "--layout grid" and "--kernel auto" leave the defaults in place.
    bool seeded = false;
    bool laidOut = false;
    bool kernelNamed = false;
    // The handlers capture locals by reference, so the tables must not outlive this call. A
    // repeated option overwrites the earlier value.
    const std::map<std::string, std::function<void(const std::string&)>> flags = {
        {"--steps", [&](const std::string& text) { options.steps = Count("--steps", text); }},
        {"--random", [&](const std::string& text) { options.random = Count("--random", text); }},
        {"--seed",
         [&](const std::string& text) {
             // The type is spelled out because the literal 0 and UINT64_MAX would deduce different
             // ones.
             options.seed = ParseNumber<std::uint64_t>("--seed", text, 0, UINT64_MAX,
                                                       "a whole number of 0 or more");
             seeded = true;
         }},
        {"--layout",
         [&](const std::string& text) {
             options.layout = ParseLayout(text);
             laidOut = true;
         }},
        {"--root", [&](const std::string& text) { options.root = text; }},
        {"--threads",
         [&](const std::string& text) {
             options.threads =
                 ParseNumber<int>("--threads", text, 1, 1024, "a whole number from 1 to 1024");
         }},
        {"--frames", [&](const std::string& text) { options.frames = Count("--frames", text); }},
        {"--kernel",
         [&](const std::string& text) {
             options.kernel = ParseKernel(text);
             kernelNamed = true;
         }},
    };
    const std::map<std::string, std::function<void()>> switches = {
        {"--reference", [&] { options.reference = true; }},
        {"--draw", [&] { options.draw = true; }},
        {"--uncached", [&] { options.uncached = true; }},
        {"--check-finite", [&] { options.checkFinite = true; }},
        {"--algebraic", [&] { options.algebraic = true; }},
        {"--floors", [&] { options.floors = true; }},
        {"--figures", [&] { options.figures = true; }},
        {"--help", [&] { options.help = true; }},
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto on = switches.find(arguments[i]);
        if (on != switches.end()) {
            on->second();
            continue;
        }
        const auto flag = flags.find(arguments[i]);
        if (flag == flags.end()) throw UsageError("unknown option '" + arguments[i] + "'");
        if (i + 1 == arguments.size()) throw UsageError(arguments[i] + " needs a value");
        // Takes the value and steps past it: with "--steps 5 --draw", i goes from 0 to 1 here and
        // the loop moves on to 2. The check above keeps this index in range. The value isn't
        // looked up as an option, even if it starts with dashes.
        flag->second(arguments[++i]);
    }
    // Counts arguments instead of testing each field: "--floors --figures" is 2 and passes,
    // "--floors --draw" is 2 against a limit of 1 and fails.
    if (options.floors && arguments.size() > (options.figures ? 2u : 1u) && !options.help)
        throw UsageError("--floors goes alone, or with --figures");
    // Tests whether a count was given, not its size, so "--random 0 --seed 7" passes.
    if (seeded && !options.random) throw UsageError("--seed goes with --random");
    if (laidOut && !options.random) throw UsageError("--layout goes with --random");
    if (options.uncached && !options.draw && options.frames == 0)
        throw UsageError("--uncached goes with --draw or --frames");
    if (kernelNamed && (options.reference || options.algebraic))
        throw UsageError("--kernel goes with the parallel pass, not --reference or --algebraic");
    if (options.algebraic &&
        (options.reference || options.draw || options.frames > 0 || options.checkFinite))
        throw UsageError(
            "--algebraic goes without --reference, --draw, --frames and "
            "--check-finite");
    return options;
}
