#include "floors.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>

namespace {

// Each round holds this many groups of a kernel's divisions, independent of each other, so that
// the rounds wait for the divider and not for one division's result.
constexpr int GroupsPerRound = 4;
constexpr int Rounds = 1 << 18;

// The value goes through an empty asm statement: the compiler can neither carry an operation's
// result from one round to the next nor leave one out.
template <typename V>
inline void Opaque(V& v)
{
    asm volatile("" : "+x"(v));
}

template <typename V>
inline void Keep(const V& v)
{
    asm volatile("" : : "x"(v));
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

int PairsPerGroup(PAIRKERNEL kernel)
{
    switch (kernel) {
        case PAIRKERNEL::Scalar:
            return 1;
        case PAIRKERNEL::Vector:
            return 4;
        case PAIRKERNEL::Wide:
            return 8;
    }
    return 1;
}

}  // namespace

FLOORS FloorsOf(PAIRKERNEL kernel)
{
    void (*const divisions)(int) = kernel == PAIRKERNEL::Wide     ? WideRounds
                                   : kernel == PAIRKERNEL::Vector ? VectorRounds
                                                                  : ScalarRounds;
    return {NanosecondsPerRound(divisions) / (GroupsPerRound * PairsPerGroup(kernel)),
            NanosecondsPerRound(AdditionRounds)};
}
