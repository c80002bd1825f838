// The controls as the README and the manual page list them, against each other and against the
// overlay's own list of controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "overlaytext.h"
#include "repository.h"

namespace {

// Each control's input and what it does.
using Controls = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream in(RepositoryFile(path));
    EXPECT_TRUE(in) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

// The rows of the table in the README's "Controls" section, below its heading row.
Controls ReadmeControls()
{
    Controls controls;
    bool inSection = false;
    for (const std::string& line : Lines("README.md")) {
        if (StartsWith(line, "## ")) inSection = line == "## Controls";
        if (!inSection || !StartsWith(line, "| ") || line == "| Input | What it does |") continue;
        const std::size_t middle = line.find(" | ");
        const std::size_t end = line.rfind(" |");
        if (middle == std::string::npos || end <= middle) {
            ADD_FAILURE() << "not a row of two cells: " << line;
            continue;
        }
        controls.emplace_back(line.substr(2, middle - 2),
                              line.substr(middle + 3, end - middle - 3));
    }
    return controls;
}

// The tagged paragraphs of the manual page's CONTROLS section: the tag in bold on the line after
// ".TP", then the text, which may run over several lines.
Controls ManualControls()
{
    Controls controls;
    bool inSection = false;
    bool tagNext = false;
    for (const std::string& line : Lines("packaging/drovna.6.in")) {
        if (StartsWith(line, ".SH ")) inSection = line == ".SH CONTROLS";
        if (!inSection) continue;
        if (tagNext) {
            EXPECT_TRUE(StartsWith(line, ".B ")) << "a tag not in bold: " << line;
            controls.emplace_back(line.substr(std::min<std::size_t>(3, line.size())), "");
        } else if (!StartsWith(line, ".") && !controls.empty()) {
            std::string& text = controls.back().second;
            text += (text.empty() ? "" : " ") + line;
        }
        tagNext = line == ".TP";
    }
    return controls;
}

}  // namespace

TEST(Manual, ListsTheControlsOfTheReadme)
{
    const Controls readme = ReadmeControls();
    EXPECT_GE(readme.size(), 10u);
    EXPECT_EQ(ManualControls(), readme);
}

TEST(Manual, DocumentsEveryControlOfTheOverlay)
{
    // The input of the README's and the manual's tables for each key that the overlay names.
    const std::map<std::string, std::string> inputs = {
        {"F1", "F1"},
        {"LMB+[1...0]", "left button with a number key 1 to 0"},
        {"RMB", "right button"},
        {"E", "E (held)"},
        {"F", "F (held)"},
        {"R", "R (held)"},
        {"C", "C (held)"},
        {"S", "S / X (held)"},
        {"X", "S / X (held)"},
        {"ESC", "ESC"},
    };
    const Controls controls = ReadmeControls();
    std::istringstream overlay(OverlayControls);
    for (std::string line; std::getline(overlay, line);) {
        if (line.empty()) continue;
        const std::string key = line.substr(0, line.find(" - "));
        const auto input = inputs.find(key);
        ASSERT_NE(input, inputs.end()) << "the overlay's " << key << " has no input in the table";
        const auto documented = [&](const auto& control) { return control.first == input->second; };
        EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), documented))
            << "the overlay's " << key << " is not documented as \"" << input->second << "\"";
    }
}
