#ifndef DRAWS_H
#define DRAWS_H

// Random numbers for the tests' scenarios, the same with every standard library. The standard
// fixes what an engine such as std::mt19937 puts out, but not how a distribution draws from it:
// libc++'s distributions (WebAssembly's) draw otherwise than libstdc++'s, which would give the
// tests other bodies than those whose outcomes they pin. These are libstdc++'s draws, written out
// on the engine's output.

#include <cmath>
#include <cstdint>
#include <random>

// A float in [low, high), as std::uniform_real_distribution<float>(low, high) draws it with
// libstdc++: the engine's 32 bits as a fraction of 2^32, rounded to a float below 1.
inline float DrawFloat(std::mt19937& random, float low, float high)
{
    float unit = static_cast<float>(random()) / 4294967296.0f;
    if (unit >= 1) unit = std::nextafter(1.0f, 0.0f);
    return unit * (high - low) + low;
}

// A double in [low, high), as std::uniform_real_distribution<double>(low, high) draws it with
// libstdc++: two outputs of the engine, the second the higher, as a fraction of 2^64.
inline double DrawDouble(std::mt19937& random, double low, double high)
{
    const double first = static_cast<double>(random());
    double unit = (first + static_cast<double>(random()) * 4294967296.0) / 18446744073709551616.0;
    if (unit >= 1) unit = std::nextafter(1.0, 0.0);
    return unit * (high - low) + low;
}

// An integer in [low, high], as std::uniform_int_distribution<int>(low, high) draws it with
// libstdc++: the high word of the engine's output times the number of values, drawn again while
// the low word falls in the few that would make some values likelier.
inline int DrawInt(std::mt19937& random, int low, int high)
{
    const std::uint32_t values =
        static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) + 1;
    std::uint64_t product = static_cast<std::uint64_t>(random()) * values;
    if (static_cast<std::uint32_t>(product) < values) {
        const std::uint32_t threshold = (0u - values) % values;
        while (static_cast<std::uint32_t>(product) < threshold)
            product = static_cast<std::uint64_t>(random()) * values;
    }
    return static_cast<int>(static_cast<std::uint32_t>(low) +
                            static_cast<std::uint32_t>(product >> 32));
}

#endif
