// drovna-kernelcheck: how close the pair kernels' own arithmetic comes to libm, and whether their
// results are libm's to the bit, over dense sets of the values that reach each of them.
//
//   drovna-kernelcheck fit [TERMS]      the atan polynomial of the kernels (pairs/lanemath.h)
//   drovna-kernelcheck check [SCALE]    every set, SCALE times the default number of pairs
//   drovna-kernelcheck check SCALE flush  the same with subnormal numbers flushed to zero
//   drovna-kernelcheck check SCALE [flush] KERNEL  one kernel alone (scalar, vector, wide, neon,
//                                                 simd128)
//
// Each kernel's lanes are measured in a source compiled for its instruction set, as in the
// sandbox: this one for the processor family's base (the scalar kernel), vector.cpp for AVX2 and
// wide.cpp for AVX-512 on x86-64, neon.cpp on arm64, simd128.cpp in WebAssembly. The program
// checks the kernels of this build that the processor runs, and runs on any processor of the
// build's family.
//
// The step runs with subnormal numbers kept, whatever mode a library has left the processor in
// (pairs/floatmode.h): Debian 12's libSGE, for one, is built with -ffast-math and flushes them to
// zero for the whole process when it is loaded. This program keeps them unless told `flush`, so
// that the kernels are checked both in the mode the step runs in and in the other one.
//
// `check` prints, per set and kernel: the pairs, how many of their results differ from libm's
// bits (must be 0), the share the kernel left to libm, and the largest error seen of its atan2
// and of its pulls, each as a share of the bound that the kernel's rounding tests assume (must
// stay well below 1). It takes minutes; it is not part of the tests.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pairs/floatmode.h"
#include "pairs/pair.h"
#include "pairs/pairkernel.h"
#include "pairs/pairpass.h"
#include "pairs/scalarlanes.h"
#include "measure.h"

namespace {

// The atan polynomial: interpolation of P(z) = (atan(u) / u - 1) / z, z = u^2, at Chebyshev
// points of z over |u| <= tan(pi / 8), by divided differences in long double from the series of
// P, which converges fast there.
long double Series(long double z)
{
    long double sum = 0, power = 1;
    for (int k = 0; k < 60; ++k, power *= z) sum += (k % 2 ? 1 : -1) * power / (2 * k + 3);
    return sum;
}

int Fit(int terms)
{
    const long double top = 0.41421357L * 0.41421357L;
    std::vector<long double> t(terms), c(terms), p(terms, 0);
    for (int i = 0; i < terms; ++i) {
        t[i] = (1 + std::cos(3.14159265358979323846264338327950288L * (i + 0.5L) / terms)) / 2;
        c[i] = Series(t[i] * top);
    }
    for (int k = 1; k < terms; ++k)
        for (int i = terms - 1; i >= k; --i) c[i] = (c[i] - c[i - 1]) / (t[i] - t[i - k]);
    for (int k = terms - 1; k >= 0; --k) {
        for (int i = terms - 1; i >= 1; --i) p[i] = p[i - 1] - t[k] * p[i];
        p[0] = -t[k] * p[0] + c[k];
    }
    std::vector<double> coefficients(terms);
    long double scale = 1;
    for (int i = 0; i < terms; ++i, scale *= top) coefficients[i] = double(p[i] / scale);
    for (double a : coefficients) std::printf("%a\n", a);
    long double worst = 0;
    for (int i = 1; i <= 4000000; ++i) {
        const long double u = 0.41421357L * i / 4000000, z = u * u;
        long double q = 0;
        for (int k = terms - 1; k >= 0; --k) q = q * z + coefficients[k];
        worst = std::max(worst, std::fabs((u + u * z * q) / std::atan(u) - 1));
    }
    std::printf("largest error of u + u z P(z) in exact arithmetic: %.3Lg units of 2^-53 of atan\n",
                worst / 0x1p-53L);
    return 0;
}

// The largest error seen, as a share of its bound, and the counts of one kernel on one set.
struct Tally {
    long long pairs = 0, differ = 0, fallbacks = 0;
    double atan = 0, pull = 0;
};

// A kernel's values for a pair that pulls, against libm's: its atan2, and, where its bearing is
// libm's, its pulls.
void Compare(const Pair& pair, const KernelValues& kernel, Tally& tally)
{
    if (!std::isfinite(kernel.rho)) return;
    const double xd = double(pair.a.x - pair.b.x), yd = double(pair.b.y - pair.a.y);
    tally.atan = std::max(tally.atan, std::fabs(kernel.phi - std::atan2(xd, yd)) / AtanError);
    if (!kernel.bearingVouched || !(kernel.f > 0 && kernel.f < Ordinary)) return;
    const float p = Narrow(pair.a.mass * pair.b.mass * MassScale);
    const double f = Gravity * p / (kernel.d * kernel.d);
    const double bound = 2 * kernel.f * PullTolerance;
    const double fx = f * std::sin(double(kernel.theta));
    const double fy = -f * std::cos(double(kernel.theta));
    tally.pull = std::max(tally.pull, std::fabs(kernel.fx - fx) / bound);
    tally.pull = std::max(tally.pull, std::fabs(kernel.fy - fy) / bound);
}

// One turn of A over all of B by a kernel and by libm, pull by pull: the velocity's bits and where
// each stops must agree.
void Turn(PULLRANGE kernel, const std::vector<Pair>& pairs, std::size_t from, std::size_t count,
          Tally& tally)
{
    PAIRBODIES bodies;
    bodies.Reset(static_cast<int>(count) + 1);
    bodies.Set(0, {pairs[from].a.x, pairs[from].a.y, 0, 0, pairs[from].a.mass});
    for (std::size_t k = 0; k < count; ++k) {
        const PAIRBODY& b = pairs[from + k].b;
        bodies.Set(static_cast<int>(k) + 1, {b.x, b.y, 0, 0, b.mass});
    }
    VECTOR2 velocity{0.25f, -0.125f}, expected = velocity;
    long long fell = 0, none = 0;
    const PAIRBODY a = BodyAt(bodies.Arrays(), 0);
    const int stop = kernel(bodies.Arrays(), a, 0, 0, bodies.Count(), velocity, fell);
    const int expectedStop =
        ReferencePullRange(bodies.Arrays(), a, 0, 0, bodies.Count(), expected, none);
    tally.pairs += expectedStop - 1;
    tally.fallbacks += fell;
    // The velocities' bits, signed zeros and all.
    if (stop != expectedStop || std::memcmp(&velocity, &expected, sizeof velocity) != 0)
        ++tally.differ;
}

struct Set {
    const char* name;
    long long pairs;
    // Writes the pair numbered i of the set.
    std::function<Pair(std::mt19937_64&, long long)> make;
};

PAIRBODY Body(float x, float y, float mass)
{
    return {x, y, mass, FourthRoot(mass)};
}

float Mass(std::mt19937_64& random)
{
    return float(1 << (random() % 10));
}

float Uniform(std::mt19937_64& random, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(random);
}

// A float of random sign with an exponent spread evenly over [low, high].
float Spread(std::mt19937_64& random, int low, int high)
{
    const float magnitude =
        std::ldexp(Uniform(random, 1, 2), int(random() % (high - low + 1)) + low);
    return random() % 2 ? magnitude : -magnitude;
}

// A float a few units in the last place from v.
float Near(std::mt19937_64& random, float v)
{
    const int steps = int(random() % 9) - 4;
    for (int k = 0; k < std::abs(steps); ++k)
        v = std::nextafter(v, steps > 0 ? INFINITY : -INFINITY);
    return v;
}

std::vector<Set> Sets(long long scale)
{
    const float tan8 = 0.41421356f, tan38 = 2.41421356f;
    return {
        {"grid 129 x 129, all bearings of whole offsets", 129LL * 129 * scale,
         [](std::mt19937_64& random, long long i) {
             return Pair{Body(0, 0, Mass(random)),
                         Body(float(i % 129 - 64), float(i / 129 % 129 - 64), Mass(random))};
         }},
        {"random in 2000 x 2000", 4000000 * scale,
         [](std::mt19937_64& random, long long) {
             return Pair{
                 Body(Uniform(random, -1000, 1000), Uniform(random, -1000, 1000), Mass(random)),
                 Body(Uniform(random, -1000, 1000), Uniform(random, -1000, 1000), Mass(random))};
         }},
        {"wide: positions 2^-40 to 2^40, masses 2^-20 to 2^20", 4000000 * scale,
         [](std::mt19937_64& random, long long) {
             return Pair{Body(Spread(random, -40, 40), Spread(random, -40, 40),
                              std::fabs(Spread(random, -20, 20))),
                         Body(Spread(random, -40, 40), Spread(random, -40, 40),
                              std::fabs(Spread(random, -20, 20)))};
         }},
        {"near the axes: one offset 2^-60 to 2^-1 of the other", 2000000 * scale,
         [](std::mt19937_64& random, long long i) {
             const float big = Spread(random, -5, 12),
                         small = big * std::ldexp(Uniform(random, 1, 2), -1 - int(random() % 60));
             return i % 2 ? Pair{Body(0, 0, Mass(random)), Body(small, big, Mass(random))}
                          : Pair{Body(0, 0, Mass(random)), Body(big, small, Mass(random))};
         }},
        {"bearing near 0: B above A, a hair to the left", 1000000 * scale,
         [](std::mt19937_64& random, long long) {
             const float up = std::fabs(Spread(random, -5, 12));
             const float left = up * std::ldexp(Uniform(random, 1, 2), -int(random() % 40) - 1);
             return Pair{Body(left, up, Mass(random)), Body(0, 0, Mass(random))};
         }},
        {"offsets in ratios near tan(pi/8), 1 and tan(3 pi/8)", 2000000 * scale,
         [=](std::mt19937_64& random, long long i) {
             const float b = Spread(random, -10, 12);
             const float ratio = i % 3 == 0 ? tan8 : i % 3 == 1 ? 1.0f : tan38;
             return Pair{Body(0, 0, Mass(random)), Body(Near(random, b * ratio), b, Mass(random))};
         }},
        {"signed zeros and equal coordinates", 200000 * scale,
         [](std::mt19937_64& random, long long i) {
             const float z[] = {0.0f, -0.0f};
             const float v = Spread(random, -10, 10);
             switch (i % 4) {
                 case 0:
                     return Pair{Body(z[i / 4 % 2], v, 1), Body(z[i / 8 % 2], -v, 4)};
                 case 1:
                     return Pair{Body(v, z[i / 4 % 2], 2), Body(-v, z[i / 8 % 2], 8)};
                 case 2:
                     return Pair{Body(v, v, Mass(random)), Body(z[i / 4 % 2], v, Mass(random))};
                 default:
                     return Pair{Body(z[i / 4 % 2], z[i / 8 % 2], 1), Body(v, v, 1)};
             }
         }},
        {"tiny and huge distances, d = 0", 1000000 * scale,
         [](std::mt19937_64& random, long long i) {
             switch (i % 3) {
                 case 0:
                     return Pair{Body(0, 0, 1e-30f), Body(Spread(random, -149, -100),
                                                          Spread(random, -149, -100), 1e-30f)};
                 case 1:
                     return Pair{
                         Body(Spread(random, 100, 126), Spread(random, 100, 126), Mass(random)),
                         Body(Spread(random, 100, 127), Spread(random, 100, 127), Mass(random))};
                 default:
                     return Pair{Body(3, 4, 0), Body(3, 4, 0)};
             }
         }},
        {"masses: 0, 4097, 300000 and products beyond the floats", 1000000 * scale,
         [](std::mt19937_64& random, long long i) {
             const float masses[] = {0.0f, 4097.0f, 300000.0f, 3e38f, 1e-38f, 1.0f};
             return Pair{
                 Body(0, 0, masses[i % 6]),
                 Body(Uniform(random, 10, 1e4f), Uniform(random, 10, 1e4f), masses[i / 6 % 6])};
         }},
    };
}

// Whether the processor flushes subnormal numbers to zero: only where it has a control register
// for that.
bool Flushing()
{
#if defined(DROVNA_FLOAT_CONTROL)
    return FloatModeOf(ReadFloatControl()) != StandardFloatControl;
#else
    return false;
#endif
}

// Every kernel the processor runs, or only the one given.
int Check(long long scale, std::optional<PAIRKERNEL> only)
{
    std::printf("subnormal numbers %s\n", Flushing() ? "flushed to zero" : "kept");
    std::printf("%-52s %-7s %10s %7s %10s %8s %8s\n", "set", "kernel", "pairs", "differ", "to libm",
                "atan2", "pulls");
    bool failed = false;
    for (const Set& set : Sets(scale)) {
        std::mt19937_64 random(20261222);
        // The set's memory is taken at once: the largest takes 1.9 GB at SCALE 10, which the
        // 4 GiB of WebAssembly's memory hold, but not together with a copy growing out of it.
        std::vector<Pair> pairs;
        pairs.reserve(static_cast<std::size_t>(set.pairs));
        for (long long i = 0; i < set.pairs; ++i) pairs.push_back(set.make(random, i));
        const struct {
            PAIRKERNEL kernel;
            KernelValues (*measure)(const Pair&);
        } kernels[] = {
            {PAIRKERNEL::Scalar, Measure<ScalarLanes>},
#if defined(__x86_64__)
            {PAIRKERNEL::Vector, MeasureVector},
            {PAIRKERNEL::Wide, MeasureWide},
#elif defined(__aarch64__)
            {PAIRKERNEL::Neon, MeasureNeon},
#elif defined(__wasm__)
            {PAIRKERNEL::Simd128, MeasureSimd128},
#endif
        };
        for (const auto& kernel : kernels) {
            if (!Supported(kernel.kernel) || (only && *only != kernel.kernel)) continue;
            Tally tally;
            for (const Pair& pair : pairs) {
                const PULL reference = Evaluate(pair.a, pair.b);
                if (!reference.touching && reference.pulled)
                    Compare(pair, kernel.measure(pair), tally);
            }
            // Turns of 61 bodies: whole groups and a ragged end for every width.
            for (std::size_t from = 0; from + 61 <= pairs.size(); from += 61)
                Turn(PullRange(kernel.kernel), pairs, from, 61, tally);
            std::printf("%-52s %-7s %10lld %7lld %10.2e %8.2e %8.2e\n", set.name,
                        NameOf(kernel.kernel), tally.pairs, tally.differ,
                        tally.pairs ? double(tally.fallbacks) / tally.pairs : 0.0, tally.atan,
                        tally.pull);
            std::fflush(stdout);
            failed = failed || tally.differ > 0 || tally.atan >= 1 || tally.pull >= 1;
        }
    }
    std::printf(failed ? "FAILED: bits that differ from libm's, or an error beyond its bound\n"
                       : "every kernel gave libm's bits, every error within its bound\n");
    return failed ? 1 : 0;
}

// A whole number of 1 or more, or 0 when the text is none.
long long Positive(const char* text)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return *text != '\0' && *end == '\0' && value > 0 ? value : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    const std::size_t count = words.size();
    const long long number = count > 1 ? Positive(words[1].c_str()) : 1;
    // The fit goes to 40 terms: far more than double precision needs.
    if (count >= 1 && count <= 2 && words[0] == "fit" && number > 0 && number <= 40)
        return Fit(count > 1 ? static_cast<int>(number) : std::size(Atan));
    std::size_t next = 2;
    const bool flush = next < count && words[next] == "flush";
    next += flush;
    std::optional<PAIRKERNEL> only;
    for (const PAIRKERNEL kernel : AllKernels)
        if (next < count && words[next] == NameOf(kernel)) only = kernel;
    next += only.has_value();
    if (count >= 1 && words[0] == "check" && number > 0 && next >= count) {
        if (only && !Supported(*only)) {
            std::fprintf(stderr, "drovna-kernelcheck: this processor does not run the %s kernel\n",
                         NameOf(*only));
            return 2;
        }
        if (flush) {
#if defined(DROVNA_FLOAT_CONTROL)
            WriteFloatControl(FlushingFloatControl);
#else
            std::fprintf(stderr, "drovna-kernelcheck: this processor has no flushing mode\n");
            return 2;
#endif
        }
        return Check(number, only);
    }
    std::fprintf(stderr,
                 "usage: drovna-kernelcheck fit [TERMS] | check [SCALE [flush] "
                 "[scalar|vector|wide|neon|simd128]]\n");
    return 2;
}
