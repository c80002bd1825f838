#include "scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool Skipped(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

// The five numbers of a line, or false when the line holds anything else.
bool ParseBody(const std::string& line, BODY& body)
{
    float* fields[] = {&body.x, &body.y, &body.vx, &body.vy, &body.mass};
    const char* at = line.c_str();
    for (float* field : fields) {
        char* end = nullptr;
        *field = std::strtof(at, &end);
        if (end == at || !std::isfinite(*field)) return false;
        at = end;
    }
    return std::string(at).find_first_not_of(" \t\r") == std::string::npos;
}

// SplitMix64: a small generator whose sequence depends on nothing but its seed, so that a seed
// makes the same scenario with every compiler and library.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // A float in [0, 1), from the top 24 bits.
    float Unit() { return static_cast<float>(Next() >> 40) * 0x1p-24f; }

    // A whole number in [0, n).
    int Below(int n)
    {
        return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }

private:
    std::uint64_t state;
};

// A grid of cells, one body in each, in rows from the top left; every body is kept `margin` inside
// its cell.
struct Grid {
    std::int64_t columns;
    float left, top, width, height, margin;
};

constexpr float Cell = 64;
// Neighbours on the centred grid start at least twice this far apart, beyond the contact
// distance of two bodies of mass 512 (about 4.8).
constexpr float Margin = 8;
constexpr float CentreX = 512;
constexpr float CentreY = 384;
constexpr float ScreenWidth = 1024;
constexpr float ScreenHeight = 768;

// Square cells of 64 world units, so that merges are rare.
Grid CentredGrid(int count)
{
    std::int64_t columns = 1;
    while (columns * columns < count) ++columns;
    const std::int64_t rows = (count + columns - 1) / columns;
    return {columns, CentreX - columns * Cell / 2, CentreY - rows * Cell / 2, Cell, Cell, Margin};
}

// Cells about as wide as high filling the screen, world 0 to 1024 by 0 to 768. Up to about 2,000
// bodies the margin of an eighth of a cell keeps neighbours beyond their contact distance.
Grid ScreenGrid(int count)
{
    const auto columns = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(std::sqrt(count * ScreenWidth / ScreenHeight))));
    const std::int64_t rows = std::max<std::int64_t>(1, (count + columns - 1) / columns);
    const float width = ScreenWidth / columns;
    const float height = ScreenHeight / rows;
    return {columns, 0, 0, width, height, std::min(width, height) / 8};
}

// A square centred on the screen with this many square world units for each body: bodies of the
// number keys' masses touch here and there, merge in the first steps and fall together after.
constexpr float CrowdArea = 160;

std::vector<BODY> CrowdScenario(int count, SplitMix64& random)
{
    const float side = std::sqrt(CrowdArea * static_cast<float>(count));
    std::vector<BODY> bodies;
    bodies.reserve(count);
    for (int i = 0; i < count; ++i) {
        const float x = CentreX - side / 2 + random.Unit() * side;
        const float y = CentreY - side / 2 + random.Unit() * side;
        bodies.push_back({x, y, 0, 0, static_cast<float>(1 << random.Below(10))});
    }
    return bodies;
}

}  // namespace

std::vector<BODY> ReadScenario(std::istream& in)
{
    std::vector<BODY> bodies;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (Skipped(line)) continue;
        BODY body;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (!ParseBody(line, body))
            throw InputError(where + "expected five finite numbers \"x y vx vy mass\", got '" +
                             line + "'");
        if (!(body.mass > 0))
            throw InputError(where + "the mass must be positive, got '" + line + "'");
        bodies.push_back(body);
    }
    return bodies;
}

std::vector<BODY> RandomScenario(int count, std::uint64_t seed, Layout layout)
{
    SplitMix64 random(seed);
    if (layout == Layout::Crowd) return CrowdScenario(count, random);
    const Grid grid = layout == Layout::Screen ? ScreenGrid(count) : CentredGrid(count);
    const float spanX = grid.width - 2 * grid.margin;
    const float spanY = grid.height - 2 * grid.margin;
    std::vector<BODY> bodies;
    bodies.reserve(count);
    for (int i = 0; i < count; ++i) {
        const float x =
            grid.left + (i % grid.columns) * grid.width + grid.margin + random.Unit() * spanX;
        const float y =
            grid.top + (i / grid.columns) * grid.height + grid.margin + random.Unit() * spanY;
        const float mass = static_cast<float>(1 << random.Below(10));
        bodies.push_back({x, y, 0, 0, mass});
    }
    return bodies;
}
