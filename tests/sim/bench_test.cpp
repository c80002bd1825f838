/*
 * Runs the built bench program through the shell and checks its exit status, output and messages.
 * RunBench passes the input in through a file and collects both output streams from files, which
 * are removed after reading. The expected output comes from the same bodies stepped in this
 * process, from a second run of the bench, or from properties the bodies must have. Bodies are
 * compared as text, so Line has to print them exactly as the bench does.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "simtest.h"

namespace {

// The status is the exit code, or -1 when the shell did not exit normally.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Makes one shell word of the text. Within single quotes only the quote itself is special, so it
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Reads the file and deletes it, so a second call for the same path gives an empty string, as a
// file that cannot be opened does.
std::string Slurp(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

// Runs the built bench with the input on its standard input, in the directory given or the
// working directory (the test's star directory).
Outcome RunBench(const std::vector<std::string>& arguments, const std::string& input,
                 const std::string& directory = ".")
{
    char here[4096];
    // The path is absolute because the command changes directory before the shell opens the
    // redirected files.
    const std::string files = std::string(getcwd(here, sizeof here)) + "/bench.";
    // The temporary stream is closed at the end of this statement, so the input is fully written
    // before the shell starts.
    std::ofstream(files + "in") << input;
    std::string command = "cd " + Quoted(directory) + " && " + Quoted(DROVNA_BENCH);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " < " + Quoted(files + "in") + " > " + Quoted(files + "out") + " 2> " +
               Quoted(files + "err");
    const int status = std::system(command.c_str());
    std::remove((files + "in").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(files + "out"),
            Slurp(files + "err")};
}

std::string Line(const Body& body)
{
    // Nine significant digits tell any two different floats apart, so equal text means equal
    // values. Five of them take at most 80 characters with their separators.
    char text[200];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g\n", body.x, body.y, body.vx,
                  body.vy, body.mass);
    return text;
}

// Stops at the first five values that cannot all be read and drops them, so callers check the size
// of the result.
std::vector<Body> ParseBodies(const std::string& text)
{
    std::vector<Body> bodies;
    std::istringstream lines(text);
    Body body;
    while (lines >> body.x >> body.y >> body.vx >> body.vy >> body.mass) bodies.push_back(body);
    return bodies;
}

// A pair that merges, a pair that pulls, a body off the view and one with fractions.
const Body Scenario[] = {
    {0, 0, 1, 0, 16},      {1.4f, 0, 0, 17, 1},
    {200, 100, 0, 0, 512}, {230, 140, 0.25f, -0.125f, 4},
    {-3000, 900.5f, 0.1f, 0.2f, 1}, {600.123f, 300.987f, -1.5f, 2.75f, 256},
};

using BenchTest = SystemTest;

TEST_F(BenchTest, PrintsWhatTheBodySystemComputesInProcess)
{
    std::string bodies;
    for (const Body& body : Scenario) bodies += Line(body);
    // The heading, the empty line and the line of blanks must not count as bodies.
    const std::string input = "# two pairs and two loners\n\n" + bodies + "   \n";
    const struct {
        std::vector<std::string> arguments;
        // Without arguments the bench is expected to take one step.
        int steps;
    } cases[] = {{{}, 1}, {{"--steps", "0"}, 0}, {{"--steps", "5"}, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        Reload();
        for (const Body& body : Scenario) Add(body);
        for (int step = 0; step < c.steps; ++step) system->Calculate();
        std::string expected;
        // Usage is read after the steps, so bodies that have merged are missing from the expected
        // text too.
        for (int i = 0; i < system->Usage(); ++i) expected += Line(At(i));

        const Outcome outcome = RunBench(c.arguments, input);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, expected);
        // The bench's view maps screen points to the same world points.
        if (c.steps == 0) {
            EXPECT_EQ(outcome.out, bodies);
        }
    }
}

// 3e38 plus a velocity of 3e38 is 6e38, above the largest float of about 3.4e38, so x becomes
// infinite in step 1. Without the option the run still ends with status 0 and prints the infinity;
// with it, nothing is printed and the status is 1.
TEST_F(BenchTest, CheckFiniteNamesTheStepAndBodyOfTheFirstInfinity)
{
    // The second body's position overflows in its first move.
    const std::string input = "0 0 0 0 1\n3e38 0 3e38 0 1\n";
    const Outcome unchecked = RunBench({"--steps", "3"}, input);
    EXPECT_EQ(unchecked.status, 0) << unchecked.err;
    EXPECT_NE(unchecked.out.find("inf"), std::string::npos) << unchecked.out;

    const Outcome checked = RunBench({"--check-finite", "--steps", "3"}, input);
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out, "");
    // A result of 0 from rfind with position 0 means that the message starts with this text. Steps
    // and bodies are both numbered from 1.
    EXPECT_EQ(checked.err.rfind("drovna-bench: step 1: body 2 is not finite: inf 0 ", 0), 0u)
        << checked.err;

    std::string bodies;
    for (const Body& body : Scenario) bodies += Line(body);
    const Outcome finite = RunBench({"--steps", "5", "--check-finite"}, bodies);
    EXPECT_EQ(finite.status, 0) << finite.err;
    // On finite bodies the option must leave the output unchanged.
    EXPECT_EQ(finite.out, RunBench({"--steps", "5"}, bodies).out);
}

TEST_F(BenchTest, RandomBodiesAreSpreadAtRestAndReproducible)
{
    const std::vector<std::string> arguments = {"--random", "200", "--seed", "7", "--steps", "0"};
    const Outcome first = RunBench(arguments, "");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(RunBench(arguments, "").out, first.out);
    EXPECT_NE(RunBench({"--random", "200", "--seed", "8", "--steps", "0"}, "").out, first.out);

    const std::vector<Body> bodies = ParseBodies(first.out);
    ASSERT_EQ(bodies.size(), 200u);
    std::set<float> masses;
    float left = bodies[0].x, right = left, top = bodies[0].y, bottom = top;
    double nearest = 1e9;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const Body& body = bodies[i];
        EXPECT_EQ(body.vx, 0);
        EXPECT_EQ(body.vy, 0);
        masses.insert(body.mass);
        left = std::min(left, body.x);
        right = std::max(right, body.x);
        top = std::min(top, body.y);
        bottom = std::max(bottom, body.y);
        for (std::size_t j = 0; j < i; ++j)
            nearest = std::min(
                nearest, std::hypot(double(body.x - bodies[j].x), double(body.y - bodies[j].y)));
    }
    // Holds only for powers of two: 8 gives 3 and then 8 again, but 6 rounds to 3 and gives 8.
    for (float mass : masses) EXPECT_EQ(std::exp2(std::round(std::log2(mass))), mass);
    // The set is sorted, so its two ends are the lightest and the heaviest mass.
    EXPECT_EQ(*masses.begin(), 1);
    EXPECT_EQ(*masses.rbegin(), 512);
    // The box around all bodies must offer at least 2500 square units for each, which is 500000
    // for the 200.
    EXPECT_GE((right - left) * (bottom - top) / bodies.size(), 50.0 * 50.0);
    // Beyond the contact distance of the heaviest pair: nothing merges at once.
    EXPECT_GT(nearest, std::sqrt(std::sqrt(512.0)));
    // This run takes the default single step, after which all 200 bodies must still be there.
    EXPECT_EQ(ParseBodies(RunBench({"--random", "200", "--seed", "7"}, "").out).size(), 200u);
}

// Starting in "/" shows that the files are found through --root and not through the working
// directory.
TEST_F(BenchTest, RunsInTheRootGiven)
{
    const std::string root = stars->Path();
    const Outcome found = RunBench({"--root", root, "--steps", "0"}, "1 2 3 4 5\n", "/");
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "1 2 3 4 5\n");

    const Outcome missing = RunBench({"--root", root + "/data"}, "1 2 3 4 5\n", "/");
    // Files missing under the root give status 1, while the nonexistent root in the next test
    // gives status 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("sim/object.cpp"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("File not found or the file is corrupted"), std::string::npos);
}

TEST_F(BenchTest, BadInputIsNamedAndEndsWithStatusTwo)
{
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        std::string named;
    } cases[] = {
        {{}, "1 2 3 4\n", "line 1: "},
        {{}, "# heading\n\n1 2 3 4 5\n1 2 3 4 x\n", "line 4: "},
        {{}, "1 2 3 4 5 6\n", "line 1: "},
        {{}, "1 2 nan 4 5\n", "line 1: "},
        {{}, "1 2 3 4 1e39\n", "line 1: "},
        {{}, "1 2 3 4 0\n", "line 1: the mass must be positive"},
        {{}, "1 2 3 4 5\n1 2 3 4 -5\n", "line 2: the mass must be positive"},
        {{"--steps", "x"}, "", "--steps needs a whole number"},
        {{"--steps", "-1"}, "", "--steps needs a whole number"},
        {{"--steps", "3.5"}, "", "--steps needs a whole number"},
        {{"--random", "99999999999"}, "", "--random needs a whole number"},
        {{"--random", "10", "--seed", "banana"}, "", "--seed needs a whole number"},
        {{"--seed", "3"}, "", "--seed goes with --random"},
        {{"--frobnicate", "1"}, "", "unknown option '--frobnicate'"},
        {{"--steps"}, "", "--steps needs a value"},
        {{"--root", "/nonexistent/drovna"}, "", "--root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const Outcome outcome = RunBench(c.arguments, c.input);
        EXPECT_EQ(outcome.status, 2);
        // Nothing is printed even when good bodies come before the bad line.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("drovna-bench: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
    }
}

}  // namespace
