#ifndef AVXLANES_H
#define AVXLANES_H

// Lanes of four pairs for the kernels' evaluation (sim/pairlanes.h), in AVX2: only for sources
// compiled for it.

#include <immintrin.h>

#include <cfloat>

#include "sim/ssesum.h"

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
    static D CopySign(D magnitude, D sign)
    {
        const D bit = Splat(-0.0);
        return _mm256_or_pd(_mm256_andnot_pd(bit, magnitude), _mm256_and_pd(bit, sign));
    }
    static D Divide(D a, D b) { return _mm256_div_pd(a, b); }
    static F DivideFloats(F a, F b) { return _mm_div_ps(a, b); }
    static D Less(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static D LessEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static D Greater(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static D GreaterEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    // True for NaN, as != is.
    static D NotEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
    static D Select(D mask, D a, D b) { return _mm256_blendv_pd(b, a, mask); }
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
    static void StorePairs(float* out, F x, F y)
    {
        _mm_storeu_ps(out, _mm_unpacklo_ps(x, y));
        _mm_storeu_ps(out + 4, _mm_unpackhi_ps(x, y));
    }

    // The value where the lane is among `lanes`, else `other`.
    static F Keep(int lanes, F v, float other)
    {
        const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
        const __m128i in = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(lanes), bit), bit);
        return _mm_blendv_ps(Splat(other), v, _mm_castsi128_ps(in));
    }
};

}  // namespace

#endif
