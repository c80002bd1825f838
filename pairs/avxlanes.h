#ifndef AVXLANES_H
#define AVXLANES_H

// Lanes of four pairs for the kernels' evaluation (pairs/pairlanes.h), in AVX2: only for sources
// compiled for it.

#include <immintrin.h>

#include <cfloat>

#include "pairs/ssesum.h"

namespace {

// Four pairs at a time.
struct AvxLanes : SseSum {
    static constexpr int Width = 4;
    using D = __m256d;
    using F = __m128;

    static F Load(const float* p) { return _mm_loadu_ps(p); }
    static D Load(const double* p) { return _mm256_loadu_pd(p); }
    static F Splat(float v) { return _mm_set1_ps(v); }
    static D Splat(double v) { return _mm256_set1_pd(v); }
    static D Widen(F v) { return _mm256_cvtps_pd(v); }
    static F ToFloat(D v) { return _mm256_cvtpd_ps(v); }
    // Unlike Narrow, values beyond the floats become infinities. That leaves the contact test
    // as it is: no finite mass reaches as far as the largest float, and an infinite one touches
    // at any distance either way. And the pulls it touches come out 0, infinite or NaN, which
    // the kernel leaves to libm.
    static F Narrow(D v) { return ToFloat(v); }
    static D Sqrt(D v) { return _mm256_sqrt_pd(v); }
    static D Abs(D v) { return _mm256_andnot_pd(Splat(-0.0), v); }
    // A value without a sign bit, given the sign of `sign`.
    static D WithSign(D magnitude, D sign)
    {
        return _mm256_or_pd(magnitude, _mm256_and_pd(Splat(-0.0), sign));
    }
    static D MulAdd(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
    // c - a b and -a b - c.
    static D NegMulAdd(D a, D b, D c) { return _mm256_fnmadd_pd(a, b, c); }
    static D NegMulSub(D a, D b, D c) { return _mm256_fnmsub_pd(a, b, c); }
    static D Divide(D a, D b) { return _mm256_div_pd(a, b); }
    static D Less(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static D LessEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static D Greater(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static D GreaterEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    // True for NaN, as != is.
    static D NotEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    // a where v's sign bit is set, else b, in one instruction: from _mm256_blendv_pd, GCC 12 makes
    // a comparison of the mask with zero before the blend wherever one mask serves two blends,
    // which costs the vector kernel a few percent.
    static D WhereNegative(D v, D a, D b)
    {
        D chosen;
        asm("vblendvpd %3, %2, %1, %0" : "=x"(chosen) : "x"(b), "x"(a), "x"(v));
        return chosen;
    }
    // A comparison's lanes are all ones or all zeros: their sign bits are the lanes.
    static D Select(D mask, D a, D b) { return WhereNegative(mask, a, b); }
    static int Bits(D mask) { return _mm256_movemask_pd(mask); }
    // Masks of the float lanes, from comparisons of their bits.
    using FloatMask = __m128;
    static FloatMask Same(F a, F b)
    {
        return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b)));
    }
    static FloatMask And(FloatMask a, FloatMask b) { return _mm_and_ps(a, b); }
    static D And(D a, D b) { return _mm256_and_pd(a, b); }
    static int Bits(FloatMask mask) { return _mm_movemask_ps(mask); }

    // The lanes' x and y after each other, as a turn's velocity takes them in.
    using Pairs = __m256;
    // x / m and y / m, in one division.
    static Pairs DividePairs(F x, F y, F m)
    {
        const __m256 quotients = _mm256_div_ps(_mm256_set_m128(y, x), _mm256_set_m128(m, m));
        return _mm256_permutevar8x32_ps(quotients, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    }
    static Pairs NoPulls() { return _mm256_set1_ps(-0.0f); }
    // The pairs of the lanes among `lanes`, and -0 for the others'.
    static Pairs KeepPulled(int lanes, Pairs v)
    {
        const __m256i bit = _mm256_setr_epi32(1, 1, 2, 2, 4, 4, 8, 8);
        const __m256i in = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(lanes), bit), bit);
        return _mm256_blendv_ps(NoPulls(), v, _mm256_castsi256_ps(in));
    }
    static void StorePairs(float* out, Pairs v) { _mm256_storeu_ps(out, v); }
};

}  // namespace

#endif
