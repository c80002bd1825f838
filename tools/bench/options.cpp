#include "options.h"

#include <charconv>
#include <climits>
#include <functional>
#include <map>

namespace {

template <typename Number>
Number ParseNumber(const std::string& flag, const std::string& text, Number low, Number high,
                   const std::string& wanted)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < low || value > high)
        throw UsageError(flag + " needs " + wanted + ", not '" + text + "'");
    return value;
}

int Count(const std::string& flag, const std::string& text)
{
    return ParseNumber<int>(flag, text, 0, INT_MAX, "a whole number of 0 or more");
}

}  // namespace

BenchOptions ParseOptions(const std::vector<std::string>& arguments)
{
    BenchOptions options;
    bool seeded = false;
    const std::map<std::string, std::function<void(const std::string&)>> flags = {
        {"--steps", [&](const std::string& text) { options.steps = Count("--steps", text); }},
        {"--random", [&](const std::string& text) { options.random = Count("--random", text); }},
        {"--seed",
         [&](const std::string& text) {
             options.seed = ParseNumber<std::uint64_t>("--seed", text, 0, UINT64_MAX,
                                                       "a whole number of 0 or more");
             seeded = true;
         }},
        {"--root", [&](const std::string& text) { options.root = text; }},
    };
    const std::map<std::string, std::function<void()>> switches = {
        {"--check-finite", [&] { options.checkFinite = true; }},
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
        flag->second(arguments[++i]);
    }
    if (seeded && !options.random) throw UsageError("--seed goes with --random");
    return options;
}
