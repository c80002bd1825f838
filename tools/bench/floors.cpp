#include "floors.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#elif defined(__wasm__)
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <chrono>

namespace {

// Each round holds this many groups of a kernel's divisions, independent of each other, so that
// the rounds wait for the divider and not for one division's result.
constexpr int GroupsPerRound = 4;
constexpr int Rounds = 1 << 18;

// The value goes through an empty asm statement: the compiler can neither carry an operation's
// result from one round to the next nor leave one out. In a floating-point or vector register
// where the processor's constraint for one is known, else in memory.
#if defined(__x86_64__)
#define DROVNA_FLOAT_REGISTER "x"
#elif defined(__aarch64__) || defined(__arm__)
#define DROVNA_FLOAT_REGISTER "w"
#else
#define DROVNA_FLOAT_REGISTER "m"
#endif

template <typename V>
inline void Opaque(V& v)
{
    asm volatile("" : "+" DROVNA_FLOAT_REGISTER(v));
}

template <typename V>
inline void Keep(const V& v)
{
    asm volatile("" : : DROVNA_FLOAT_REGISTER(v));
}

// The scalar kernel's divisions for one pair: the square root, atan2's quotient, the strength's
// quotient and the two quotients by A's mass.
void ScalarRounds(int rounds)
{
    double a = 1.7, b = 1.3;
    float f = 1.7f, g = 1.3f;
    for (int round = 0; round < rounds; ++round) {
        for (int group = 0; group < GroupsPerRound; ++group) {
            Opaque(a);
            Opaque(b);
            Opaque(f);
            Opaque(g);
            Keep(__builtin_sqrt(a));
            Keep(a / b);
            Keep(b / a);
            Keep(f / g);
            Keep(g / f);
        }
    }
}

#if defined(__x86_64__)
// The same for four pairs, in AVX2: both quotients by A's mass in one division.
__attribute__((target("avx2,fma"))) void VectorRounds(int rounds)
{
    __m256d a = _mm256_set1_pd(1.7), b = _mm256_set1_pd(1.3);
    __m256 f = _mm256_set1_ps(1.7f), g = _mm256_set1_ps(1.3f);
    for (int round = 0; round < rounds; ++round) {
        for (int group = 0; group < GroupsPerRound; ++group) {
            Opaque(a);
            Opaque(b);
            Opaque(f);
            Opaque(g);
            Keep(_mm256_sqrt_pd(a));
            Keep(_mm256_div_pd(a, b));
            Keep(_mm256_div_pd(b, a));
            Keep(_mm256_div_ps(f, g));
        }
    }
}

// And for eight pairs, in AVX-512.
__attribute__((target("avx512f,avx512vl,avx512dq"))) void WideRounds(int rounds)
{
    __m512d a = _mm512_set1_pd(1.7), b = _mm512_set1_pd(1.3);
    __m512 f = _mm512_set1_ps(1.7f), g = _mm512_set1_ps(1.3f);
    for (int round = 0; round < rounds; ++round) {
        for (int group = 0; group < GroupsPerRound; ++group) {
            Opaque(a);
            Opaque(b);
            Opaque(f);
            Opaque(g);
            Keep(_mm512_maskz_sqrt_pd(0xFF, a));
            Keep(_mm512_div_pd(a, b));
            Keep(_mm512_div_pd(b, a));
            Keep(_mm512_div_ps(f, g));
        }
    }
}

// A turn's additions: x and y of a pull, side by side, to the sum of the pulls before.
void AdditionRounds(int rounds)
{
    __m128 sum = _mm_setzero_ps(), pull = _mm_set1_ps(1e-3f);
    for (int round = 0; round < rounds; ++round) {
        Opaque(pull);
        sum = _mm_add_ps(sum, pull);
    }
    Keep(sum);
}

#elif defined(__aarch64__)
// The same for two pairs, in Advanced SIMD: both quotients by A's mass in one division.
void NeonRounds(int rounds)
{
    float64x2_t a = vdupq_n_f64(1.7), b = vdupq_n_f64(1.3);
    float32x4_t f = vdupq_n_f32(1.7f), g = vdupq_n_f32(1.3f);
    for (int round = 0; round < rounds; ++round) {
        for (int group = 0; group < GroupsPerRound; ++group) {
            Opaque(a);
            Opaque(b);
            Opaque(f);
            Opaque(g);
            Keep(vsqrtq_f64(a));
            Keep(vdivq_f64(a, b));
            Keep(vdivq_f64(b, a));
            Keep(vdivq_f32(f, g));
        }
    }
}

// A turn's additions: x and y of a pull, side by side, to the sum of the pulls before.
void AdditionRounds(int rounds)
{
    float32x2_t sum = vdup_n_f32(0), pull = vdup_n_f32(1e-3f);
    for (int round = 0; round < rounds; ++round) {
        Opaque(pull);
        sum = vadd_f32(sum, pull);
    }
    Keep(sum);
}
#else
#if defined(__wasm__)
// The same for two pairs, in WebAssembly's SIMD, compiled for it alone: both quotients by A's mass
// in one division.
__attribute__((target("simd128"))) void Simd128Rounds(int rounds)
{
    v128_t a = wasm_f64x2_splat(1.7), b = wasm_f64x2_splat(1.3);
    v128_t f = wasm_f32x4_splat(1.7f), g = wasm_f32x4_splat(1.3f);
    for (int round = 0; round < rounds; ++round) {
        for (int group = 0; group < GroupsPerRound; ++group) {
            Opaque(a);
            Opaque(b);
            Opaque(f);
            Opaque(g);
            Keep(wasm_f64x2_sqrt(a));
            Keep(wasm_f64x2_div(a, b));
            Keep(wasm_f64x2_div(b, a));
            Keep(wasm_f32x4_div(f, g));
        }
    }
}
#endif

// A turn's additions: x and y of a pull, one after the other, to the sum of the pulls before.
void AdditionRounds(int rounds)
{
    float x = 0, y = 0, pull = 1e-3f;
    for (int round = 0; round < rounds; ++round) {
        Opaque(pull);
        x += pull;
        y += pull;
        Opaque(x);
        Opaque(y);
    }
    Keep(x);
    Keep(y);
}
#endif

// The best of three runs, in nanoseconds per round.
double NanosecondsPerRound(void (*run)(int rounds))
{
    using Clock = std::chrono::steady_clock;
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Clock::time_point start = Clock::now();
        run(Rounds);
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best = attempt == 0 ? ns : std::min(best, ns);
    }
    return best / Rounds;
}

// A kernel's divisions for a group of its pairs, and how many pairs a group holds.
struct DIVISIONS {
    void (*rounds)(int rounds);
    int pairsPerGroup;
};

DIVISIONS DivisionsOf(PAIRKERNEL kernel)
{
    switch (kernel) {
#if defined(__x86_64__)
        case PAIRKERNEL::Vector:
            return {VectorRounds, 4};
        case PAIRKERNEL::Wide:
            return {WideRounds, 8};
#elif defined(__aarch64__)
        case PAIRKERNEL::Neon:
            return {NeonRounds, 2};
#elif defined(__wasm__)
        case PAIRKERNEL::Simd128:
            return {Simd128Rounds, 2};
#endif
        default:
            return {ScalarRounds, 1};
    }
}

}  // namespace

FLOORS FloorsOf(PAIRKERNEL kernel)
{
    const DIVISIONS divisions = DivisionsOf(kernel);
    return {NanosecondsPerRound(divisions.rounds) / (GroupsPerRound * divisions.pairsPerGroup),
            NanosecondsPerRound(AdditionRounds)};
}
