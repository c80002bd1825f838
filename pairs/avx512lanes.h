#ifndef AVX512LANES_H
#define AVX512LANES_H

// Lanes of eight pairs for the kernels' evaluation (pairs/pairlanes.h), in AVX-512 (F, VL and DQ):
// only for sources compiled for it. The doubles' comparisons give mask registers; the floats
// stay in 256-bit registers with the masks as bits.

#include <immintrin.h>

#include "pairs/ssesum.h"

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
    // The zero-masked forms of these three (and of two below): GCC 12's plain ones start from an
    // undefined register and warn that it is used uninitialized.
    static D Widen(F v) { return _mm512_maskz_cvtps_pd(All, v); }
    static F ToFloat(D v) { return _mm512_maskz_cvtpd_ps(All, v); }
    // As in the four-lane kernel (pairs/avxlanes.h): values beyond the floats become infinities.
    static F Narrow(D v) { return ToFloat(v); }
    static D Sqrt(D v) { return _mm512_maskz_sqrt_pd(All, v); }
    static D Abs(D v) { return _mm512_abs_pd(v); }
    // A value without a sign bit, given the sign of `sign`: magnitude | (sign & -0), in one
    // instruction.
    static D WithSign(D magnitude, D sign)
    {
        const __m512i bits =
            _mm512_ternarylogic_epi64(_mm512_castpd_si512(magnitude), _mm512_castpd_si512(sign),
                                      _mm512_castpd_si512(Splat(-0.0)), 0xF8);
        return _mm512_castsi512_pd(bits);
    }
    static D MulAdd(D a, D b, D c) { return _mm512_fmadd_pd(a, b, c); }
    // c - a b and -a b - c.
    static D NegMulAdd(D a, D b, D c) { return _mm512_fnmadd_pd(a, b, c); }
    static D NegMulSub(D a, D b, D c) { return _mm512_fnmsub_pd(a, b, c); }
    static D Divide(D a, D b) { return _mm512_div_pd(a, b); }
    static Mask Less(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static Mask LessEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static Mask Greater(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static Mask GreaterEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    // True for NaN, as != is.
    static Mask NotEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ); }
    static D Select(Mask mask, D a, D b) { return _mm512_mask_blend_pd(mask, b, a); }
    // a where v's sign bit is set, else b.
    static D WhereNegative(D v, D a, D b)
    {
        return Select(_mm512_movepi64_mask(_mm512_castpd_si512(v)), a, b);
    }
    static Mask And(Mask a, Mask b) { return a & b; }
    static int Bits(Mask mask) { return mask; }
    // The float lanes' masks, from comparisons of their bits.
    using FloatMask = __mmask8;
    static FloatMask Same(F a, F b)
    {
        return _mm256_cmpeq_epi32_mask(_mm256_castps_si256(a), _mm256_castps_si256(b));
    }

    // The lanes' x and y after each other, as a turn's velocity takes them in.
    using Pairs = __m512;
    static constexpr __mmask16 AllFloats = 0xFFFF;
    // x / m and y / m, in one division.
    static Pairs DividePairs(F x, F y, F m)
    {
        const __m512 quotients = _mm512_div_ps(_mm512_insertf32x8(_mm512_castps256_ps512(x), y, 1),
                                               _mm512_maskz_broadcast_f32x8(AllFloats, m));
        const __m512i order =
            _mm512_setr_epi32(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
        return _mm512_maskz_permutexvar_ps(AllFloats, order, quotients);
    }
    static Pairs NoPulls() { return _mm512_set1_ps(-0.0f); }
    // The pairs of the lanes among `lanes`, and -0 for the others'.
    static Pairs KeepPulled(int lanes, Pairs v)
    {
        // Each lane's bit twice over: 0b abcd -> 0b aabbccdd, for eight lanes.
        unsigned both = static_cast<unsigned>(lanes) & 0xFF;
        both = (both | both << 4) & 0x0F0F;
        both = (both | both << 2) & 0x3333;
        both = (both | both << 1) & 0x5555;
        return _mm512_mask_blend_ps(static_cast<__mmask16>(both | both << 1), NoPulls(), v);
    }
    static void StorePairs(float* out, Pairs v) { _mm512_storeu_ps(out, v); }
};

}  // namespace

#endif
