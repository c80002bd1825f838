#include "scenario.h"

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
bool ParseBody(const std::string& line, ScenarioBody& body)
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

constexpr float Cell = 64;
// Keeps every body this far inside its cell: neighbours start at least twice as far apart,
// beyond the contact distance of two bodies of mass 512 (about 4.8).
constexpr float Margin = 8;
constexpr float CentreX = 512;
constexpr float CentreY = 384;

}  // namespace

std::vector<ScenarioBody> ReadScenario(std::istream& in)
{
    std::vector<ScenarioBody> bodies;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (Skipped(line)) continue;
        ScenarioBody body;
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

std::vector<ScenarioBody> RandomScenario(int count, std::uint64_t seed)
{
    SplitMix64 random(seed);
    std::int64_t columns = 1;
    while (columns * columns < count) ++columns;
    const std::int64_t rows = (count + columns - 1) / columns;
    const float left = CentreX - columns * Cell / 2;
    const float top = CentreY - rows * Cell / 2;
    std::vector<ScenarioBody> bodies;
    bodies.reserve(count);
    for (int i = 0; i < count; ++i) {
        const float x = left + (i % columns) * Cell + Margin + random.Unit() * (Cell - 2 * Margin);
        const float y = top + (i / columns) * Cell + Margin + random.Unit() * (Cell - 2 * Margin);
        const float mass = static_cast<float>(1 << random.Below(10));
        bodies.push_back({x, y, 0, 0, mass});
    }
    return bodies;
}
