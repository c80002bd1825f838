#ifndef AVX512LANES_H
#define AVX512LANES_H

// Lanes of eight pairs for the kernels' evaluation (sim/pairlanes.h), in AVX-512 (F, VL and DQ):
// only for sources compiled for it. The doubles' comparisons give mask registers; the floats
// stay in 256-bit registers with the masks as bits.

#include <immintrin.h>

#include "sim/ssesum.h"

namespace {

// Eight pairs at a time.
struct Avx512Lanes : SseSum {
    static constexpr int Width = 8;
    using D = __m512d;
    using F = __m256;
    using Mask = __mmask8;
    static constexpr Mask All = 0xFF;

    static F Load(const float* p) { return _mm256_loadu_ps(p); }
    static D Load(const double* p) { return _mm512_loadu_pd(p); }
    static F Splat(float v) { return _mm256_set1_ps(v); }
    static D Splat(double v) { return _mm512_set1_pd(v); }
    // The zero-masked forms of these three: GCC 12's plain ones start from an undefined register
    // and warn that it is used uninitialized.
    static D Widen(F v) { return _mm512_maskz_cvtps_pd(All, v); }
    static F ToFloat(D v) { return _mm512_maskz_cvtpd_ps(All, v); }
    // As in the four-lane kernel (sim/avxlanes.h): values beyond the floats become infinities.
    static F Narrow(D v) { return ToFloat(v); }
    static D Sqrt(D v) { return _mm512_maskz_sqrt_pd(All, v); }
    static D Abs(D v) { return _mm512_abs_pd(v); }
    static D CopySign(D magnitude, D sign)
    {
        const D bit = Splat(-0.0);
        return _mm512_or_pd(_mm512_andnot_pd(bit, magnitude), _mm512_and_pd(bit, sign));
    }
    static D Divide(D a, D b) { return _mm512_div_pd(a, b); }
    static F DivideFloats(F a, F b) { return _mm256_div_ps(a, b); }
    static Mask Less(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static Mask LessEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static Mask Greater(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static Mask GreaterEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    // True for NaN, as != is.
    static Mask NotEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ); }
    static D Select(Mask mask, D a, D b) { return _mm512_mask_blend_pd(mask, b, a); }
    static Mask And(Mask a, Mask b) { return a & b; }
    static int Bits(Mask mask) { return mask; }
    // The float lanes' masks, from comparisons of their bits.
    using FloatMask = __mmask8;
    static FloatMask Same(F a, F b)
    {
        return _mm256_cmpeq_epi32_mask(_mm256_castps_si256(a), _mm256_castps_si256(b));
    }
    static void StorePairs(float* out, F x, F y)
    {
        // Interleaved within each half: x0 y0 x1 y1 | x4 y4 x5 y5 and x2 y2 x3 y3 | x6 y6 x7 y7.
        const __m256 low = _mm256_unpacklo_ps(x, y);
        const __m256 high = _mm256_unpackhi_ps(x, y);
        _mm256_storeu_ps(out, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }

    // The value where the lane is among `lanes`, else `other`.
    static F Keep(int lanes, F v, float other)
    {
        return _mm256_mask_blend_ps(static_cast<Mask>(lanes), Splat(other), v);
    }
};

}  // namespace

#endif
