/*
 * Replays recorded scenarios with each pass variant in each processor mode and compares the bodies
 * after every step with the recorded text. Goldens reads the scenarios from disk, the test steps a
 * freshly loaded system, and Lines prints its bodies for the comparison. Whole lists of lines are
 * compared, so the number and order of the bodies count as well as their values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "processormode.h"
#include "simtest.h"

namespace {

// A scenario of tests/sim/golden: the bodies NAME.in and, in NAME.out, what the straightforward
// pass left after each step, both as drovna-bench reads and prints them.
struct Golden {
    std::string name;
    std::vector<BODY> bodies;
    std::vector<std::vector<std::string>> steps;
};

BODY ParseBody(const std::string& line)
{
    // Values missing at the end of a short line stay zero.
    BODY body{};
    std::istringstream(line) >> body.x >> body.y >> body.vx >> body.vy >> body.mass;
    return body;
}

std::vector<Golden> Goldens()
{
    std::vector<Golden> goldens;
    const std::filesystem::path folder = RepositoryFile("tests/sim/golden");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".in") continue;
        Golden golden{entry.path().stem().string(), {}, {}};
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') golden.bodies.push_back(ParseBody(line));
        // A missing .out file reads as no steps, which the test rejects before stepping.
        std::ifstream out(std::filesystem::path(entry.path()).replace_extension(".out"));
        for (std::string line; std::getline(out, line);) {
            // Body lines go to the latest step header: "step 1", two lines, "step 2", one line
            // give lists of two and one.
            if (line.rfind("step ", 0) == 0)
                golden.steps.emplace_back();
            else if (!golden.steps.empty())
                golden.steps.back().push_back(line);
        }
        goldens.push_back(golden);
    }
    // An empty folder would otherwise let the test pass without comparing anything.
    EXPECT_GE(goldens.size(), 8u) << folder;
    return goldens;
}

// The bodies as the bench prints them: nine significant digits give every float back exactly.
std::vector<std::string> Lines(const OBJECTSYSTEM& system)
{
    std::vector<std::string> lines;
    for (const OBJECT& object : system.GetObjects()) {
        const BODY body = object.GetBody();
        char text[160];
        // For example, 0.1f prints as 0.100000001. A finite number takes at most 15 characters, so
        // five with their spaces fit.
        std::snprintf(text, sizeof text, "%.9g %.9g %.9g %.9g %.9g", body.x, body.y, body.vx,
                      body.vy, body.mass);
        lines.push_back(text);
    }
    return lines;
}

using GoldenTest = SystemTest;

TEST_F(GoldenTest, EveryPassGivesTheCommittedBitsAfterEveryStepInEitherMode)
{
    // The test reads the bodies with subnormal numbers as they are, and steps in either mode.
    const ModeForThisThread kept(ProcessorModes[0]);
    for (const ProcessorMode& mode : ProcessorModes) {
        SCOPED_TRACE(mode.name);
        for (const Golden& golden : Goldens()) {
            SCOPED_TRACE(golden.name);
            ASSERT_FALSE(golden.steps.empty());
            for (const PassVariant& pass : PassVariants()) {
                SCOPED_TRACE(pass.name);
                // Comes before Configure and Add, which act on the system that this puts in place.
                Reload();
                Configure(*system, pass);
                for (const BODY& body : golden.bodies) Add(body);
                for (std::size_t step = 0; step < golden.steps.size(); ++step) {
                    {
                        // The block confines this mode to the step, so the bodies are read and
                        // printed outside it.
                        const ModeForThisThread set(mode);
                        Step(*system, pass);
                        ASSERT_EQ(ModeOfThisThread(), mode.value) << "the step left another mode";
                    }
                    ASSERT_EQ(Lines(*system), golden.steps[step]) << "step " << step + 1;
                }
            }
        }
    }
}

}  // namespace
