#include <gtest/gtest.h>

#if defined(__x86_64__)
#include <cpuid.h>
#elif defined(__aarch64__)
#include <sys/auxv.h>
#elif defined(__wasm__)
#include <emscripten.h>
#endif

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "draws.h"
#include "passes.h"
#include "pairs/pairkernel.h"
#include "pairs/pairpass.h"

namespace {

struct Point {
    float x, y, mass;
};

// Bodies at rest at the points.
PAIRBODIES Bodies(const std::vector<Point>& points)
{
    std::vector<BODY> bodies;
    for (const Point& point : points) bodies.push_back({point.x, point.y, 0, 0, point.mass});
    return PassBodies(bodies);
}

// A turn over [begin, end) by the kernel, compared with the straightforward evaluation: where it
// stops and the velocity's bits. Returns the kernel's fallbacks.
long long ExpectStraightforward(PAIRKERNEL kernel, const PAIRBODIES& bodies, int self, int begin,
                                int end)
{
    SCOPED_TRACE(testing::Message() << "self " << self << ", from " << begin << " to " << end);
    VECTOR2 velocity{0.25f, -0.125f}, expected = velocity;
    long long fallbacks = 0, none = 0;
    const PAIRBODY a = BodyAt(bodies.Arrays(), self);
    const int stop = PullRange(kernel)(bodies.Arrays(), a, self, begin, end, velocity, fallbacks);
    EXPECT_EQ(stop, ReferencePullRange(bodies.Arrays(), a, self, begin, end, expected, none));
    EXPECT_EQ(Bits(velocity.x), Bits(expected.x)) << velocity.x << " " << expected.x;
    EXPECT_EQ(Bits(velocity.y), Bits(expected.y)) << velocity.y << " " << expected.y;
    return fallbacks;
}

float Spread(std::mt19937& random, int low, int high)
{
    const int exponent = DrawInt(random, low, high);
    const float magnitude = std::ldexp(DrawFloat(random, 1, 2), exponent);
    return random() % 2 ? magnitude : -magnitude;
}

// Bodies that put the kernels' shortcuts to the test, each set around a body A at index 0.
std::vector<std::pair<std::string, std::vector<Point>>> HardSets()
{
    std::mt19937 random(7);
    const auto place = [&] { return DrawFloat(random, -500, 500); };
    std::vector<std::pair<std::string, std::vector<Point>>> sets;
    const auto set = [&](const std::string& name, auto make) {
        std::vector<Point> points = {{0, 0, 4}};
        for (int i = 0; i < 300; ++i) points.push_back(make(i));
        sets.push_back({name, points});
    };
    set("random", [&](int) { return Point{place(), place(), float(1 << random() % 10)}; });
    // Bearings of exactly 0, pi / 2, pi and 3 pi / 2, and a hair off them, on both sides.
    set("on and near the axes", [&](int i) {
        const float far = Spread(random, -3, 10), hair = far * std::ldexp(1.0f, -20 - i % 30);
        const float offsets[][2] = {{0, far}, {far, 0}, {hair, far}, {far, hair}};
        return Point{offsets[i % 4][0], offsets[i % 4][1], 1};
    });
    // B above A, a hair to the left: the bearing is 1e-11 or so, which no float near the
    // kernel's atan2 pins down.
    set("bearing near 0", [&](int i) {
        return Point{-std::ldexp(1.0f, -10 - i % 40), -Spread(random, 0, 10), 2};
    });
    set("signed zeros", [&](int i) {
        return Point{i % 2 ? -0.0f : 0.0f, i % 3 ? 5.0f : -5.0f, 1};
    });
    set("tiny and huge distances, and beyond the floats", [&](int i) {
        switch (i % 5) {
            case 0:
                return Point{Spread(random, -149, -130), Spread(random, -149, -130), 1};
            case 1:
                return Point{Spread(random, 100, 127), Spread(random, 100, 127), 512};
            case 2:
                return Point{3e38f, -3e38f, 1};
            case 3:
                return Point{INFINITY, 1, 1};
            default:
                return Point{NAN, 2, 1};
        }
    });
    set("masses of 0, 4097, 3e5, 1e-38 and 3e38", [&](int i) {
        const float masses[] = {0, 4097, 3e5f, 1e-38f, 3e38f};
        return Point{place() + 600, place(), masses[i % 5]};
    });
    set("at A's own point", [&](int i) { return Point{0, 0, i % 2 ? 0.0f : 1.0f}; });
    return sets;
}

// Every kernel of this build, each a test of its own: a kernel that the processor lacks is
// skipped here, with the reason, and every other test leaves it out.
class KernelOnHardPairs : public testing::TestWithParam<PAIRKERNEL> {};

TEST_P(KernelOnHardPairs, GivesTheStraightforwardBits)
{
    const PAIRKERNEL kernel = GetParam();
    if (!Supported(kernel)) GTEST_SKIP() << Unrunnable(kernel);
    for (const auto& [name, points] : HardSets()) {
        SCOPED_TRACE(name);
        std::vector<Point> massive = points;
        // A of a mass that touches nothing but what stands on its own point.
        massive[0].mass = 1e-30f;
        const PAIRBODIES bodies = Bodies(massive);
        const int n = bodies.Count();
        // Whole groups, ragged ends, and A within the range or outside it (body 7 has a mass of
        // 1 or more in every set).
        const int ranges[][3] = {{0, 0, n}, {0, 1, n - 2}, {0, 3, 4}, {0, 5, 6},
                                 {0, 7, 7}, {0, 2, 11},    {7, 4, 15}};
        for (const auto& range : ranges)
            ExpectStraightforward(kernel, bodies, range[0], range[1], range[2]);
        ExpectStraightforward(kernel, bodies, 130, 0, n);
        ExpectStraightforward(kernel, bodies, n - 1, 0, n);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, KernelOnHardPairs, testing::ValuesIn(Kernels),
                         [](const testing::TestParamInfo<PAIRKERNEL>& info) {
                             return std::string(NameOf(info.param));
                         });

// A body that touches A at each of these indexes, around group and chunk boundaries.
TEST(PairKernel, StopsAtTheFirstTouchingBody)
{
    for (const int touching : {1, 2, 3, 4, 5, 7, 8, 9, 127, 128, 129, 130, 255, 256, 257, 300}) {
        SCOPED_TRACE(touching);
        std::vector<Point> points = {{0, 0, 16}};
        for (int i = 1; i < 400; ++i) points.push_back({float(10 + i), float(i % 7), 1});
        points[touching] = {1.2f, 0, 1};
        points[touching + 2] = {-1.2f, 0, 1};
        const PAIRBODIES bodies = Bodies(points);
        for (const PAIRKERNEL kernel : RunnableKernels()) {
            SCOPED_TRACE(KernelName(kernel));
            ExpectStraightforward(kernel, bodies, 0, 0, bodies.Count());
            ExpectStraightforward(kernel, bodies, 0, touching + 1, bodies.Count());
            ExpectStraightforward(kernel, bodies, touching - 1, 0, bodies.Count());
        }
    }
}

// Bodies a few roundings inside and outside the contact distance: along the axes every float
// next to it, and in other directions distances a rounding apart. There the kernels' shortcut
// for bodies far apart from A gives way to the straightforward contact test: every range from
// one of them on stops where the straightforward code stops.
TEST(PairKernel, TellsContactsWithinRoundingsOfTheContactDistance)
{
    std::mt19937 random(11);
    const auto mass = [&] {
        const int exponent = static_cast<int>(random() % 21) - 10;
        return std::ldexp(1.0f + float(random() % 1024) / 1024, exponent);
    };
    // The contact distance in world units: half the sum of the masses' fourth roots.
    const auto root = [](float m) { return std::sqrt(std::sqrt(double(m))); };
    for (int set = 0; set < 24; ++set) {
        const float ma = mass(), mb = mass();
        SCOPED_TRACE(testing::Message() << "masses " << ma << " and " << mb);
        const double reach = 0.5 * (root(ma) + root(mb));
        std::vector<Point> points = {{0, 0, ma}};
        float axis = float(reach);
        for (int k = 0; k < 64; ++k) axis = std::nextafter(axis, 0.0f);
        for (int k = -64; k < 64; ++k, axis = std::nextafter(axis, INFINITY)) {
            points.push_back(k % 2 ? Point{axis, 0, mb} : Point{0, -axis, mb});
            const double r = reach * (1 + k * 0x1p-24),
                         angle = DrawDouble(random, 0, 6.283185307179586);
            points.push_back({float(r * std::sin(angle)), float(r * std::cos(angle)), mb});
        }
        const PAIRBODIES bodies = Bodies(points);
        for (const PAIRKERNEL kernel : RunnableKernels()) {
            SCOPED_TRACE(KernelName(kernel));
            for (int begin = 1; begin < bodies.Count(); ++begin)
                ExpectStraightforward(kernel, bodies, 0, begin, bodies.Count());
        }
    }
}

// Where no float is near enough to the kernels' own results, libm decides: for a bearing close
// to 0, and for a sine or cosine of the bearing close to 0 (offsets on an axis).
TEST(PairKernel, LeavesToLibmWhatItCannotVouchFor)
{
    const struct {
        const char* name;
        Point b;
        long long fallbacks;
    } cases[] = {
        {"an ordinary pair", {30.5f, -41.25f, 8}, 0},
        {"bearing near 0", {-1e-6f, -40, 8}, 1},
        {"straight above", {0, -40, 8}, 1},
        {"straight to the right", {40, 0, 8}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PAIRBODIES bodies = Bodies({{0, 0, 1}, c.b});
        for (const PAIRKERNEL kernel : RunnableKernels()) {
            SCOPED_TRACE(KernelName(kernel));
            EXPECT_EQ(ExpectStraightforward(kernel, bodies, 0, 0, 2), c.fallbacks);
        }
    }
}

#if defined(__x86_64__)
// The features the processor reports through CPUID, as /proc/cpuinfo names them; the vector
// registers' features only where the system saves those registers (XCR0). Asked of the
// processor itself, since under emulation /proc/cpuinfo describes the host's.
std::set<std::string> ProcessorFeatures()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return {};
    unsigned low, high;
    asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    const bool avxState = (low & 0x6) == 0x6, avx512State = (low & 0xe6) == 0xe6;
    std::set<std::string> features;
    if (avxState && (c & bit_FMA)) features.insert("fma");
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return features;
    const std::pair<unsigned, const char*> extended[] = {{bit_AVX2, "avx2"},
                                                         {bit_AVX512F, "avx512f"},
                                                         {bit_AVX512VL, "avx512vl"},
                                                         {bit_AVX512DQ, "avx512dq"}};
    for (const auto& [mask, name] : extended)
        if ((b & mask) && (mask == bit_AVX2 ? avxState : avx512State)) features.insert(name);
    return features;
}
#elif defined(__aarch64__)
// Advanced SIMD, as the system reports the processor's features to programs (AT_HWCAP) and as
// /proc/cpuinfo names it. Emulators report the processor they emulate there.
std::set<std::string> ProcessorFeatures()
{
    if (getauxval(AT_HWCAP) & HWCAP_ASIMD) return {"asimd"};
    return {};
}
#elif defined(__wasm__)
// WebAssembly's SIMD, as the engine that runs the program tells: whether it takes a module of
// one function that makes a 128-bit vector, (module (func (result v128) (v128.const i64x2 0 0))).
std::set<std::string> ProcessorFeatures()
{
    const int simd = EM_ASM_INT({
        return WebAssembly.validate(new Uint8Array([
            0,  97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 22, 1,
            20, 0,  253, 12,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0,   0, 0, 0, 0, 0,  11
        ]));
    });
    if (simd) return {"simd128"};
    return {};
}
#else
std::set<std::string> ProcessorFeatures()
{
    return {};
}
#endif

// What the kernel needs of the processor.
std::vector<std::string> Needs(PAIRKERNEL kernel)
{
    switch (kernel) {
        case PAIRKERNEL::Scalar:
            return {};
        case PAIRKERNEL::Vector:
            return {"avx2", "fma"};
        case PAIRKERNEL::Wide:
            return {"avx512f", "avx512vl", "avx512dq"};
        case PAIRKERNEL::Neon:
            return {"asimd"};
        case PAIRKERNEL::Simd128:
            return {"simd128"};
    }
    return {};
}

// The build has every kernel that the processor's features allow, and a pass starts with the
// fastest of them; a kernel the processor lacks is refused and the one set stays.
TEST(PairKernel, APassRunsTheFastestKernelTheProcessorHasAndNoOther)
{
    const std::set<std::string> features = ProcessorFeatures();
    PAIRKERNEL fastest = PAIRKERNEL::Scalar;
    for (const PAIRKERNEL kernel : Kernels) {
        SCOPED_TRACE(NameOf(kernel));
        bool runs = true;
        for (const std::string& need : Needs(kernel)) runs = runs && features.count(need) == 1;
        EXPECT_EQ(Supported(kernel), runs);
        if (runs) fastest = kernel;
    }
    PAIRPASS pass;
    EXPECT_EQ(pass.GetKernel(), fastest);
    for (const PAIRKERNEL kernel : Kernels) {
        SCOPED_TRACE(NameOf(kernel));
        ASSERT_TRUE(pass.SetKernel(PAIRKERNEL::Scalar));
        EXPECT_EQ(pass.SetKernel(kernel), Supported(kernel));
        EXPECT_EQ(pass.GetKernel(), Supported(kernel) ? kernel : PAIRKERNEL::Scalar);
    }
}

}  // namespace
