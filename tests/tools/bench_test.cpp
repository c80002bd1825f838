#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "quoted.h"
#include "repository.h"
#include "pairs/pairkernel.h"
#include "simtest.h"

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The file's content; the file is removed.
std::string Taken(const std::string& path)
{
    const std::string content = ReadFile(path);
    std::remove(path.c_str());
    return content;
}

// Runs the built bench with the input on its standard input, in the directory given or the
// working directory (the test's star directory).
Outcome RunBench(const std::vector<std::string>& arguments, const std::string& input,
                 const std::string& directory = ".")
{
    char here[4096];
    const std::string files = std::string(getcwd(here, sizeof here)) + "/bench.";
    std::ofstream(files + "in") << input;
    std::string command = "cd " + Quoted(directory) + " &&";
    for (const std::string& word : harness::BuiltProgram(DROVNA_BENCH))
        command += " " + Quoted(word);
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " < " + Quoted(files + "in") + " > " + Quoted(files + "out") + " 2> " +
               Quoted(files + "err");
    const int status = std::system(command.c_str());
    std::remove((files + "in").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Taken(files + "out"),
            Taken(files + "err")};
}

// The processor time the process has used so far, in seconds.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // utime and stime are the 12th and 13th fields after the parenthesised command name.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12) ticks += std::atol(field.c_str());
    return static_cast<double>(ticks) / sysconf(_SC_CLK_TCK);
}

std::string Line(const BODY& body)
{
    char text[200];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g\n", body.x, body.y, body.vx, body.vy,
                  body.mass);
    return text;
}

std::vector<BODY> ParseBodies(const std::string& text)
{
    std::vector<BODY> bodies;
    std::istringstream lines(text);
    BODY body;
    while (lines >> body.x >> body.y >> body.vx >> body.vy >> body.mass) bodies.push_back(body);
    return bodies;
}

// Whether the whole line is what the format reads, with the text in parentheses among those
// allowed.
bool Reads(const std::string& line, const char* format, const std::set<std::string>& allowed)
{
    char named[64] = "";
    int count = 0, end = 0;
    double ms = 0;
    const int read = std::sscanf(line.c_str(), format, &count, named, &ms, &end);
    return read == 3 && end == static_cast<int>(line.size()) && allowed.count(named) == 1;
}

// What the bench says on its standard error stream when all goes well: a line on how long the
// steps took, when there were any, and one on the frames, when there were any.
bool OnlyTimings(const std::string& err)
{
    std::istringstream lines(err);
    std::string line;
    std::vector<std::string> said;
    while (std::getline(lines, line)) said.push_back(line);
    // The parallel pass also says what share of the pairs its kernel left to libm.
    std::set<std::string> parallel, plain = {"reference pass"};
    for (int threads = 1; threads <= 64; ++threads) {
        const std::string counted =
            std::to_string(threads) + (threads == 1 ? " thread" : " threads");
        for (const PAIRKERNEL kernel : Kernels)
            parallel.insert(std::string("parallel pass, ") + NameOf(kernel) + " kernel, " +
                            counted);
        plain.insert("algebraic pass, " + counted);
    }
    const char* steps =
        "drovna-bench: %d %*[steps] from %*d bodies (%63[^)]): %lf ms, "
        "%*g steps/s, %*g pairs/s%n";
    const char* stepsToLibm =
        "drovna-bench: %d %*[steps] from %*d bodies (%63[^)]): %lf ms, "
        "%*g steps/s, %*g pairs/s, %*g of them to libm%n";
    const char* frames = "drovna-bench: %d %*[frames] (%63[^)]): %lf ms, %*g ms/frame%n";
    std::size_t at = 0;
    if (at < said.size() &&
        (Reads(said[at], stepsToLibm, parallel) || Reads(said[at], steps, plain)))
        ++at;
    if (at < said.size() && Reads(said[at], frames, {"cached", "uncached"})) ++at;
    return at == said.size();
}

// A line of --figures: its kind and its fields by name.
struct Record {
    std::string kind;
    std::map<std::string, std::string> fields;
};

// What the bench says on its standard error stream with --figures; a line that is not a record
// fails the test.
std::vector<Record> Figures(const std::string& err)
{
    std::vector<Record> records;
    std::istringstream lines(err);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        Record record;
        std::getline(cells, record.kind, '\t');
        for (std::string cell; std::getline(cells, cell, '\t');) {
            const std::size_t equals = cell.find('=');
            EXPECT_TRUE(equals != std::string::npos && equals > 0) << line;
            if (equals != std::string::npos) {
                EXPECT_TRUE(
                    record.fields.emplace(cell.substr(0, equals), cell.substr(equals + 1)).second)
                    << "a field twice: " << line;
            }
        }
        EXPECT_FALSE(record.kind.empty() || record.fields.empty()) << line;
        records.push_back(record);
    }
    return records;
}

// The field's value as a number; a value that is not one wholly fails the test.
double Number(const Record& record, const std::string& name)
{
    const auto field = record.fields.find(name);
    if (field == record.fields.end()) {
        ADD_FAILURE() << record.kind << " has no field " << name;
        return NAN;
    }
    char* end = nullptr;
    const double value = std::strtod(field->second.c_str(), &end);
    EXPECT_TRUE(!field->second.empty() && *end == '\0') << name << "=" << field->second;
    return value;
}

// Bodies in a square of 60 world units, touching in bunches, with velocities.
std::string Crowd(int count)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(0, 60);
    std::uniform_real_distribution<float> speed(-0.5f, 0.5f);
    std::uniform_int_distribution<int> power(0, 9);
    std::string bodies;
    for (int i = 0; i < count; ++i) {
        const float x = place(random), y = place(random), vx = speed(random), vy = speed(random);
        bodies += Line({x, y, vx, vy, static_cast<float>(1 << power(random))});
    }
    return bodies;
}

// A pair that merges, a pair that pulls, a body off the view and one with fractions.
const BODY Scenario[] = {
    {0, 0, 1, 0, 16},
    {1.4f, 0, 0, 17, 1},
    {200, 100, 0, 0, 512},
    {230, 140, 0.25f, -0.125f, 4},
    {-3000, 900.5f, 0.1f, 0.2f, 1},
    {600.123f, 300.987f, -1.5f, 2.75f, 256},
};

using BenchTest = SystemTest;

TEST_F(BenchTest, PrintsWhatTheBodySystemComputesInProcess)
{
    std::string bodies;
    for (const BODY& body : Scenario) bodies += Line(body);
    const std::string input = "# two pairs and two loners\n\n" + bodies + "   \n";
    const struct {
        std::vector<std::string> arguments;
        int steps;
    } cases[] = {{{}, 1}, {{"--steps", "0"}, 0}, {{"--steps", "5"}, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        Reload();
        for (const BODY& body : Scenario) Add(body);
        for (int step = 0; step < c.steps; ++step) system->Calculate();
        std::string expected;
        for (int i = 0; i < system->Usage(); ++i) expected += Line(At(i));

        const Outcome outcome = RunBench(c.arguments, input);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_TRUE(OnlyTimings(outcome.err)) << outcome.err;
        EXPECT_EQ(outcome.out, expected);
        // The bench's view maps screen points to the same world points.
        if (c.steps == 0) {
            EXPECT_EQ(outcome.out, bodies);
        }
    }
}

// Read and printed as they are, whatever mode a library has left the processor in: with
// subnormal numbers flushed, the velocity would print as 0.
TEST_F(BenchTest, SubnormalNumbersComeBackAsTheyWent)
{
    const Outcome outcome = RunBench({"--steps", "0"}, "0 0 1e-40 -1e-45 1\n");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "0 0 9.9999461e-41 -1.40129846e-45 1\n");
}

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
    EXPECT_EQ(checked.err.rfind("drovna-bench: step 1: body 2 is not finite: inf 0 ", 0), 0u)
        << checked.err;

    std::string bodies;
    for (const BODY& body : Scenario) bodies += Line(body);
    const Outcome finite = RunBench({"--steps", "5", "--check-finite"}, bodies);
    EXPECT_EQ(finite.status, 0) << finite.err;
    EXPECT_EQ(finite.out, RunBench({"--steps", "5"}, bodies).out);
}

// The width and height of the rectangle about the bodies, and its centre.
struct Extent {
    float width, height, x, y;
};

Extent ExtentOf(const std::vector<BODY>& bodies)
{
    float left = bodies[0].x, right = left, top = bodies[0].y, bottom = top;
    for (const BODY& body : bodies) {
        left = std::min(left, body.x);
        right = std::max(right, body.x);
        top = std::min(top, body.y);
        bottom = std::max(bottom, body.y);
    }
    return {right - left, bottom - top, (left + right) / 2, (top + bottom) / 2};
}

// Random bodies in every layout: at rest, with the number keys' masses, spread as the layout
// says, and the same for the same seed. On the grids they stand farther apart than the heaviest
// pair's contact distance; the crowd has pairs that touch.
TEST_F(BenchTest, RandomBodiesAreSpreadAtRestAsTheLayoutSaysAndReproducible)
{
    const double heaviestContact = std::sqrt(std::sqrt(512.0));
    const struct {
        std::string layout;
        std::size_t count;
        bool apart;
        std::function<void(const std::vector<BODY>&)> expectSpread;
    } layouts[] = {
        {"grid", 200, true,
         [](const std::vector<BODY>& bodies) {
             const Extent extent = ExtentOf(bodies);
             EXPECT_GE(extent.width * extent.height / bodies.size(), 50.0 * 50.0);
         }},
        {"screen", 1000, true,
         [](const std::vector<BODY>& bodies) {
             int left = 0, top = 0;
             for (const BODY& body : bodies) {
                 EXPECT_TRUE(body.x >= 0 && body.x < 1024 && body.y >= 0 && body.y < 768)
                     << body.x << ", " << body.y;
                 left += body.x < 512;
                 top += body.y < 384;
             }
             EXPECT_NEAR(left, 500, 50);
             EXPECT_NEAR(top, 500, 50);
         }},
        // 160 square world units a star, about the screen's centre.
        {"crowd", 1000, false,
         [](const std::vector<BODY>& bodies) {
             const Extent extent = ExtentOf(bodies);
             EXPECT_NEAR(extent.width, 400, 2);
             EXPECT_NEAR(extent.height, 400, 2);
             EXPECT_NEAR(extent.x, 512, 2);
             EXPECT_NEAR(extent.y, 384, 2);
         }},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.layout);
        const auto arguments = [&](int seed) {
            return std::vector<std::string>{"--random", std::to_string(layout.count),
                                            "--seed",   std::to_string(seed),
                                            "--layout", layout.layout,
                                            "--steps",  "0"};
        };
        const Outcome first = RunBench(arguments(7), "");
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.err, "");
        EXPECT_EQ(RunBench(arguments(7), "").out, first.out);
        EXPECT_NE(RunBench(arguments(8), "").out, first.out);

        const std::vector<BODY> bodies = ParseBodies(first.out);
        ASSERT_EQ(bodies.size(), layout.count);
        std::set<float> masses;
        double nearest = 1e9;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const BODY& body = bodies[i];
            EXPECT_EQ(body.vx, 0);
            EXPECT_EQ(body.vy, 0);
            masses.insert(body.mass);
            for (std::size_t j = 0; j < i; ++j)
                nearest = std::min(nearest, std::hypot(double(body.x - bodies[j].x),
                                                       double(body.y - bodies[j].y)));
        }
        for (float mass : masses) EXPECT_EQ(std::exp2(std::round(std::log2(mass))), mass);
        EXPECT_EQ(masses.size(), 10u);
        EXPECT_EQ(*masses.begin(), 1);
        EXPECT_EQ(*masses.rbegin(), 512);
        // Beyond the contact distance of the heaviest pair: nothing merges at once; in the crowd,
        // within that of the lightest.
        if (layout.apart)
            EXPECT_GT(nearest, heaviestContact);
        else
            EXPECT_LT(nearest, 1.0);
        layout.expectSpread(bodies);
    }
    const std::vector<std::string> unlaid = {"--random", "200", "--seed", "7"};
    EXPECT_EQ(ParseBodies(RunBench(unlaid, "").out).size(), 200u);
    std::vector<std::string> unstepped = unlaid, grid = unlaid;
    unstepped.insert(unstepped.end(), {"--steps", "0"});
    grid.insert(grid.end(), {"--layout", "grid", "--steps", "0"});
    EXPECT_EQ(RunBench(unstepped, "").out, RunBench(grid, "").out) << "the grid is not the default";
}

TEST_F(BenchTest, EveryPassAndDrawingPrintTheReferencesBodies)
{
    const struct {
        std::string name;
        std::vector<std::string> scenario;
        std::string input;
    } scenarios[] = {
        {"a crowd", {"--steps", "6"}, Crowd(300)},
        {"stars over the screen",
         {"--random", "400", "--seed", "5", "--layout", "screen", "--steps", "3"},
         ""},
    };
    // The bench's own choices, and every parallel pass that it can be told to run.
    std::vector<std::vector<std::string>> variants = {{},
                                                      {"--draw"},
                                                      {"--draw", "--uncached"},
                                                      {"--frames", "2", "--threads", "2"},
                                                      {"--kernel", "auto"}};
    for (const PassVariant& pass : PassVariants())
        if (!pass.reference && pass.pairsPerTask == PAIRPASS::DefaultPairsPerTask)
            variants.push_back(
                {"--kernel", NameOf(pass.kernel), "--threads", std::to_string(pass.threads)});
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        std::vector<std::string> reference = scenario.scenario;
        reference.push_back("--reference");
        const Outcome expected = RunBench(reference, scenario.input);
        ASSERT_EQ(expected.status, 0) << expected.err;
        EXPECT_TRUE(OnlyTimings(expected.err)) << expected.err;
        EXPECT_NE(expected.err.find("(reference pass)"), std::string::npos) << expected.err;
        for (const auto& variant : variants) {
            std::vector<std::string> arguments = scenario.scenario;
            arguments.insert(arguments.end(), variant.begin(), variant.end());
            std::string named;
            for (const std::string& argument : variant) named += argument + " ";
            SCOPED_TRACE(named);
            const Outcome outcome = RunBench(arguments, scenario.input);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_TRUE(OnlyTimings(outcome.err)) << outcome.err;
            EXPECT_EQ(outcome.out, expected.out);
        }
    }
    EXPECT_LT(ParseBodies(RunBench({"--steps", "6", "--reference"}, Crowd(300)).out).size(), 150u);
}

// The comparison step pulls by dx / r^3 and sums in another order: not the same bits, but the same
// motion within the roundings of float sums of pulls.
TEST_F(BenchTest, TheAlgebraicPassMovesTheBodiesAsTheReferenceDoes)
{
    const std::vector<std::string> scenario = {"--random", "60", "--seed", "4", "--steps", "3"};
    std::vector<std::string> reference = scenario, algebraic = scenario;
    reference.push_back("--reference");
    algebraic.insert(algebraic.end(), {"--algebraic", "--threads", "2"});
    const Outcome expected = RunBench(reference, "");
    const Outcome outcome = RunBench(algebraic, "");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(OnlyTimings(outcome.err)) << outcome.err;
    const std::vector<BODY> want = ParseBodies(expected.out), got = ParseBodies(outcome.out);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(got[i].x, want[i].x);
        EXPECT_FLOAT_EQ(got[i].y, want[i].y);
        EXPECT_NEAR(got[i].vx, want[i].vx, 1e-9 + 1e-6 * std::abs(want[i].vx));
        EXPECT_NEAR(got[i].vy, want[i].vy, 1e-9 + 1e-6 * std::abs(want[i].vy));
        EXPECT_EQ(got[i].mass, want[i].mass);
    }
}

TEST_F(BenchTest, ReportsTheStepsAndFramesItTimed)
{
    const Outcome outcome = RunBench(
        {"--random", "30", "--steps", "2", "--draw", "--frames", "3", "--threads", "2"}, "");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(OnlyTimings(outcome.err)) << outcome.err;
    EXPECT_EQ(outcome.err.rfind("drovna-bench: 2 steps from 30 bodies (parallel pass, ", 0), 0u)
        << outcome.err;
    EXPECT_NE(outcome.err.find(" kernel, 2 threads): "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("\ndrovna-bench: 5 frames (cached): "), std::string::npos)
        << outcome.err;
    const Outcome uncached = RunBench({"--random", "30", "--frames", "1", "--uncached"}, "");
    EXPECT_NE(uncached.err.find("\ndrovna-bench: 1 frame (uncached): "), std::string::npos)
        << uncached.err;
}

// Every timing as a field, with no other line: the counts exactly, the times as positive
// numbers. The pairs are those of every step's bodies at its start, so merges count too.
TEST_F(BenchTest, FiguresGiveEveryTimingAsANamedField)
{
    std::string merging;
    for (const BODY& body : Scenario) merging += Line(body);
    using Fields = std::map<std::string, std::string>;
    const std::string best = NameOf(BestKernel());
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        Fields steps;
        Fields frames;
    } cases[] = {
        {{"--random", "30", "--steps", "2", "--draw", "--frames", "3", "--threads", "2"},
         "",
         {{"steps", "2"},
          {"bodies", "30"},
          {"pass", "parallel"},
          {"kernel", best},
          {"threads", "2"},
          {"pairs", "1740"}},
         {{"frames", "5"}, {"cache", "cached"}}},
        {{"--steps", "2", "--threads", "1"},
         merging,
         {{"steps", "2"},
          {"bodies", "6"},
          {"pass", "parallel"},
          {"kernel", best},
          {"threads", "1"},
          {"pairs", "50"}},
         {}},
        {{"--random", "30", "--steps", "3", "--reference"},
         "",
         {{"steps", "3"},
          {"bodies", "30"},
          {"pass", "reference"},
          {"threads", "1"},
          {"pairs", "2610"}},
         {}},
        {{"--random", "30", "--algebraic", "--threads", "3"},
         "",
         {{"steps", "1"},
          {"bodies", "30"},
          {"pass", "algebraic"},
          {"threads", "3"},
          {"pairs", "870"}},
         {}},
        {{"--random", "30", "--steps", "0", "--frames", "1", "--uncached"},
         "",
         {},
         {{"frames", "1"}, {"cache", "uncached"}}},
    };
    for (const auto& c : cases) {
        std::string named;
        for (const std::string& argument : c.arguments) named += argument + " ";
        SCOPED_TRACE(named);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--figures");
        const Outcome outcome = RunBench(arguments, c.input);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, RunBench(c.arguments, c.input).out);
        std::vector<Record> expected;
        if (!c.steps.empty()) expected.push_back({"steps", c.steps});
        if (!c.frames.empty()) expected.push_back({"frames", c.frames});
        const std::vector<Record> records = Figures(outcome.err);
        ASSERT_EQ(records.size(), expected.size()) << outcome.err;
        for (std::size_t i = 0; i < records.size(); ++i) {
            Record record = records[i];
            EXPECT_EQ(record.kind, expected[i].kind);
            EXPECT_GT(Number(record, "ms"), 0) << outcome.err;
            record.fields.erase("ms");
            // The parallel pass also gives the share of the pairs its kernel left to libm.
            if (expected[i].fields.count("kernel")) {
                const double toLibm = Number(record, "libm");
                EXPECT_TRUE(toLibm >= 0 && toLibm <= 1) << outcome.err;
                record.fields.erase("libm");
            }
            EXPECT_EQ(record.fields, expected[i].fields) << outcome.err;
        }
    }
    // Each kernel named as it runs.
    for (const PAIRKERNEL kernel : RunnableKernels()) {
        const Outcome outcome =
            RunBench({"--random", "10", "--kernel", NameOf(kernel), "--figures"}, "");
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::vector<Record> records = Figures(outcome.err);
        ASSERT_EQ(records.size(), 1u) << outcome.err;
        EXPECT_EQ(records[0].fields.at("kernel"), NameOf(kernel));
    }
}

TEST_F(BenchTest, RunsInTheRootGiven)
{
    const std::string root = stars->Path();
    const Outcome found = RunBench({"--root", root, "--steps", "0"}, "1 2 3 4 5\n", "/");
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, "1 2 3 4 5\n");

    const Outcome missing = RunBench({"--root", root + "/data"}, "1 2 3 4 5\n", "/");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("sim/object.cpp"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("File not found or the file is corrupted"), std::string::npos);
}

// Ctrl-C and kill end a long run at once, as they end any command (SDL, once up, would turn both
// into a quit event that nothing reads).
TEST_F(BenchTest, InterruptAndTerminateEndItAtOnce)
{
    using std::chrono::seconds;
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        std::vector<std::string> command = harness::BuiltProgram(DROVNA_BENCH);
        command.insert(command.end(),
                       {"--random", "100", "--steps", "2000000000", "--threads", "1"});
        harness::Process bench(command, {});
        // Signalled well into the steps, long after SDL has started: after a fifth of a second
        // of processor time, of which start-up takes a hundredth.
        const auto until = std::chrono::steady_clock::now() + seconds(30);
        while (bench.Running() && ProcessorSeconds(bench.Pid()) < 0.2 &&
               std::chrono::steady_clock::now() < until)
            usleep(10000);
        ASSERT_TRUE(bench.Running()) << "ended before the signal";
        ASSERT_GE(ProcessorSeconds(bench.Pid()), 0.2) << "not stepping after 30 s";
        kill(bench.Pid(), signal);
        // The status of a process that a signal ended is 128 and the signal's number.
        EXPECT_EQ(bench.Wait(seconds(10)), 128 + signal) << "-1: still running after 10 s";
    }
}

// The first line in which the texts differ, numbered from 1, and both texts of it; empty when
// they are the same.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream as(a), bs(b);
    std::string lineA, lineB;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(as, lineA));
        const bool moreB = static_cast<bool>(std::getline(bs, lineB));
        if (!moreA && !moreB) return "";
        if (moreA != moreB || lineA != lineB)
            return "line " + std::to_string(line) + ": \"" + (moreA ? lineA : "(none)") +
                   "\" against \"" + (moreB ? lineB : "(none)") + "\"";
    }
}

// The bodies of a random scenario after four steps, as the bench prints them, are the same bytes
// on every processor the sandbox is built for, with every kernel the processor runs, on one
// thread and on several: tests/tools/golden/random.out, made on x86-64.
TEST_F(BenchTest, RandomBodiesAfterFourStepsAreTheCommittedBytes)
{
    const std::string expected = ReadFile(RepositoryFile("tests/tools/golden/random.out"));
    ASSERT_FALSE(expected.empty());
    for (const PAIRKERNEL kernel : RunnableKernels()) {
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(std::string(NameOf(kernel)) + " kernel, " + threads + " threads");
            const Outcome outcome = RunBench({"--random", "2000", "--seed", "1", "--steps", "4",
                                              "--kernel", NameOf(kernel), "--threads", threads},
                                             "");
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(FirstDifference(outcome.out, expected), "");
        }
    }
}

// One line for every kernel the processor runs, in their order, and none for another: the
// times per pair of its divisions and of a turn's additions, in sentences or as figures. No
// scenario is read, no body printed.
TEST_F(BenchTest, FloorsNameEveryKernelTheProcessorRunsAndNoOther)
{
    const Outcome said = RunBench({"--floors"}, "not a scenario\n");
    const Outcome figures = RunBench({"--figures", "--floors"}, "not a scenario\n");
    for (const Outcome* outcome : {&said, &figures}) {
        ASSERT_EQ(outcome->status, 0) << outcome->err;
        EXPECT_EQ(outcome->out, "");
    }
    std::istringstream lines(said.err);
    std::string line;
    const std::vector<Record> records = Figures(figures.err);
    const std::vector<PAIRKERNEL> kernels = RunnableKernels();
    ASSERT_EQ(records.size(), kernels.size()) << figures.err;
    for (std::size_t i = 0; i < kernels.size(); ++i) {
        const char* kernel = NameOf(kernels[i]);
        SCOPED_TRACE(kernel);
        ASSERT_TRUE(std::getline(lines, line));
        char name[16] = "";
        int end = 0;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "drovna-bench: %15s kernel: square roots and divisions %*g ns per "
                              "pair, ordered additions %*g ns per pair%n",
                              name, &end),
                  1)
            << line;
        EXPECT_EQ(end, static_cast<int>(line.size())) << line;
        EXPECT_STREQ(name, kernel);

        const Record& record = records[i];
        EXPECT_EQ(record.kind, "floors");
        EXPECT_EQ(record.fields.size(), 3u) << figures.err;
        EXPECT_EQ(record.fields.at("kernel"), kernel);
        for (const char* floor : {"divisions", "additions"}) {
            EXPECT_GT(Number(record, floor), 0) << floor;
            EXPECT_LT(Number(record, floor), 1000) << floor;
        }
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

// The usage goes to standard output and names every option; the bench reads no scenario then.
TEST_F(BenchTest, HelpPrintsTheUsageAndEndsWithStatusZero)
{
    const Outcome outcome = RunBench({"--help"}, "not a scenario\n");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.rfind("usage: drovna-bench ", 0), 0u) << outcome.out;
    for (const char* option :
         {"--steps N", "--random N", "--seed S", "--layout grid|screen|crowd", "--root DIR",
          "--reference", "--threads T", "--kernel auto|scalar|vector|wide|neon|simd128",
          "--algebraic", "--draw", "--frames F", "--uncached", "--check-finite", "--floors",
          "--figures", "--help"})
        EXPECT_NE(outcome.out.find(std::string("\n  ") + option + " "), std::string::npos)
            << option;
    EXPECT_EQ(RunBench({"--steps", "3", "--help"}, "").out, outcome.out);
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
        {{"--threads", "0"}, "", "--threads needs a whole number from 1"},
        {{"--threads", "many"}, "", "--threads needs a whole number from 1"},
        {{"--frames", "-2"}, "", "--frames needs a whole number"},
        {{"--random", "10", "--layout", "diagonal"}, "", "--layout needs grid, screen or crowd"},
        {{"--layout", "screen"}, "", "--layout goes with --random"},
        {{"--uncached"}, "", "--uncached goes with --draw or --frames"},
        {{"--reference", "--draw", "--frames"}, "", "--frames needs a value"},
        {{"--kernel", "simd"}, "", "--kernel needs auto, scalar, vector, wide, neon or simd128"},
        {{"--reference", "--kernel", "scalar"}, "", "--kernel goes with the parallel pass"},
        {{"--algebraic", "--kernel", "auto"}, "", "--kernel goes with the parallel pass"},
        {{"--algebraic", "--frames", "1"}, "", "--algebraic goes without"},
        {{"--floors", "--steps", "2"}, "", "--floors goes alone"},
        {{"--random", "5", "--floors"}, "", "--floors goes alone"},
        {{"--floors", "--figures", "--steps", "2"}, "", "--floors goes alone"},
        // Errors are sentences with --figures too.
        {{"--figures", "--steps", "x"}, "", "--steps needs a whole number"},
        {{"--figures"}, "1 2 3 4\n", "line 1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const Outcome outcome = RunBench(c.arguments, c.input);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("drovna-bench: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
    }
}

}  // namespace
