#ifndef NEONLANES_H
#define NEONLANES_H

// Lanes of two pairs for the kernels' evaluation (pairs/pairlanes.h), in the Advanced SIMD of
// arm64, whose registers hold two doubles: only for arm64.

#include <arm_neon.h>

#include <cstdint>

#include "pairs/vector2.h"

namespace {

struct NeonLanes {
    static constexpr int Width = 2;
    using D = float64x2_t;
    using F = float32x2_t;
    // Comparisons give lanes of all ones or all zeros.
    using Mask = uint64x2_t;

    static F Load(const float* p) { return vld1_f32(p); }
    static D Load(const double* p) { return vld1q_f64(p); }
    static F Splat(float v) { return vdup_n_f32(v); }
    static D Splat(double v) { return vdupq_n_f64(v); }
    static D Widen(F v) { return vcvt_f64_f32(v); }
    static F ToFloat(D v) { return vcvt_f32_f64(v); }
    // As in the vector kernel, values beyond the floats become infinities (pairs/avxlanes.h says
    // why that is sound).
    static F Narrow(D v) { return ToFloat(v); }
    static D Sqrt(D v) { return vsqrtq_f64(v); }
    static D Abs(D v) { return vabsq_f64(v); }
    // A value without a sign bit, given the sign of `sign`.
    static D WithSign(D magnitude, D sign)
    {
        return vbslq_f64(vdupq_n_u64(std::uint64_t(1) << 63), sign, magnitude);
    }
    static D MulAdd(D a, D b, D c) { return vfmaq_f64(c, a, b); }
    // c - a b and -a b - c, each rounded once: negation is exact.
    static D NegMulAdd(D a, D b, D c) { return vfmsq_f64(c, a, b); }
    static D NegMulSub(D a, D b, D c) { return vnegq_f64(vfmaq_f64(c, a, b)); }
    static D Divide(D a, D b) { return vdivq_f64(a, b); }
    static Mask Less(D a, D b) { return vcltq_f64(a, b); }
    static Mask LessEqual(D a, D b) { return vcleq_f64(a, b); }
    static Mask Greater(D a, D b) { return vcgtq_f64(a, b); }
    static Mask GreaterEqual(D a, D b) { return vcgeq_f64(a, b); }
    // True for NaN, as != is.
    static Mask NotEqual(D a, D b)
    {
        return vreinterpretq_u64_u32(vmvnq_u32(vreinterpretq_u32_u64(vceqq_f64(a, b))));
    }
    static D Select(Mask mask, D a, D b) { return vbslq_f64(mask, a, b); }
    // a where v's sign bit is set, else b.
    static D WhereNegative(D v, D a, D b)
    {
        return Select(vreinterpretq_u64_s64(vshrq_n_s64(vreinterpretq_s64_f64(v), 63)), a, b);
    }
    static Mask And(Mask a, Mask b) { return vandq_u64(a, b); }
    // The lanes of two 32-bit halves of all ones or all zeros, as bits 0 and 1.
    static int BitsOfHalves(uint32x2_t halves)
    {
        const std::uint64_t both = vget_lane_u64(vreinterpret_u64_u32(halves), 0);
        return static_cast<int>((both & 1) | ((both >> 31) & 2));
    }
    static int Bits(Mask mask) { return BitsOfHalves(vmovn_u64(mask)); }
    // Masks of the float lanes, from comparisons of their bits.
    using FloatMask = uint32x2_t;
    static FloatMask Same(F a, F b)
    {
        return vceq_u32(vreinterpret_u32_f32(a), vreinterpret_u32_f32(b));
    }
    static FloatMask And(FloatMask a, FloatMask b) { return vand_u32(a, b); }
    static int Bits(FloatMask mask) { return BitsOfHalves(mask); }

    // The lanes' x and y after each other, as a turn's velocity takes them in.
    using Pairs = float32x4_t;
    // x / m and y / m of both lanes, in one division.
    static Pairs DividePairs(F x, F y, F m)
    {
        return vdivq_f32(vcombine_f32(vzip1_f32(x, y), vzip2_f32(x, y)), vcombine_f32(m, m));
    }
    static Pairs NoPulls() { return vdupq_n_f32(-0.0f); }
    // The pairs of the lanes among `lanes`, and -0 for the others'.
    static Pairs KeepPulled(int lanes, Pairs v)
    {
        const uint32x4_t bit = {1, 1, 2, 2};
        return vbslq_f32(vtstq_u32(vdupq_n_u32(static_cast<std::uint32_t>(lanes)), bit), v,
                         NoPulls());
    }
    static void StorePairs(float* out, Pairs v) { vst1q_f32(out, v); }

    // A velocity that pulls are added to, one pull after the other in B's order: x and y side by
    // side, each rounded to float as the straightforward code rounds it.
    using Sum = float32x2_t;
    static Sum StartSum(const VECTOR2& v) { return float32x2_t{v.x, v.y}; }
    static VECTOR2 EndSum(Sum sum) { return {vget_lane_f32(sum, 0), vget_lane_f32(sum, 1)}; }
    static void AddPairs(Sum& sum, const float* pairs, int count)
    {
        for (int k = 0; k < count; ++k) sum = vadd_f32(sum, vld1_f32(pairs + 2 * k));
    }
};

}  // namespace

#endif
