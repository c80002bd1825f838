#ifndef SIMD128LANES_H
#define SIMD128LANES_H

// Lanes of two pairs for the kernels' evaluation (pairs/pairlanes.h), in WebAssembly's SIMD
// (simd128), whose vectors hold two doubles: only for WebAssembly. It has no fused multiply-add,
// so these lanes multiply and add as the scalar lanes do.

#include <wasm_simd128.h>

#include <cstdint>

#include "pairs/vector2.h"

namespace {

struct Simd128Lanes {
    static constexpr int Width = 2;
    // Two doubles; two floats in the lower half of a vector of four, whose upper half goes along
    // unread.
    typedef double D __attribute__((vector_size(16)));
    typedef float F __attribute__((vector_size(16)));
    // Comparisons give lanes of all ones or all zeros.
    typedef std::int64_t Mask __attribute__((vector_size(16)));

    static F Load(const float* p) { return F(wasm_v128_load64_zero(p)); }
    static D Load(const double* p) { return D(wasm_v128_load(p)); }
    static F Splat(float v) { return F(wasm_f32x4_splat(v)); }
    static D Splat(double v) { return D(wasm_f64x2_splat(v)); }
    static D Widen(F v) { return D(wasm_f64x2_promote_low_f32x4(v128_t(v))); }
    static F ToFloat(D v) { return F(wasm_f32x4_demote_f64x2_zero(v128_t(v))); }
    // As in the vector kernel, values beyond the floats become infinities (pairs/avxlanes.h says
    // why that is sound).
    static F Narrow(D v) { return ToFloat(v); }
    static D Sqrt(D v) { return D(wasm_f64x2_sqrt(v128_t(v))); }
    static D Abs(D v) { return D(wasm_f64x2_abs(v128_t(v))); }
    // A value without a sign bit, given the sign of `sign`.
    static D WithSign(D magnitude, D sign)
    {
        return D(wasm_v128_bitselect(v128_t(sign), v128_t(magnitude),
                                     wasm_i64x2_splat(std::int64_t(1) << 63)));
    }
    static D MulAdd(D a, D b, D c) { return a * b + c; }
    static D NegMulAdd(D a, D b, D c) { return c - a * b; }
    static D NegMulSub(D a, D b, D c) { return -(a * b) - c; }
    static D Divide(D a, D b) { return a / b; }
    static Mask Less(D a, D b) { return Mask(wasm_f64x2_lt(v128_t(a), v128_t(b))); }
    static Mask LessEqual(D a, D b) { return Mask(wasm_f64x2_le(v128_t(a), v128_t(b))); }
    static Mask Greater(D a, D b) { return Mask(wasm_f64x2_gt(v128_t(a), v128_t(b))); }
    static Mask GreaterEqual(D a, D b) { return Mask(wasm_f64x2_ge(v128_t(a), v128_t(b))); }
    // True for NaN, as != is.
    static Mask NotEqual(D a, D b) { return Mask(wasm_f64x2_ne(v128_t(a), v128_t(b))); }
    static D Select(Mask mask, D a, D b)
    {
        return D(wasm_v128_bitselect(v128_t(a), v128_t(b), v128_t(mask)));
    }
    // a where v's sign bit is set, else b.
    static D WhereNegative(D v, D a, D b)
    {
        return Select(Mask(wasm_i64x2_shr(v128_t(v), 63)), a, b);
    }
    static Mask And(Mask a, Mask b) { return a & b; }
    static int Bits(Mask mask) { return static_cast<int>(wasm_i64x2_bitmask(v128_t(mask))); }
    // Masks of the float lanes, from comparisons of their bits: the lower two of four.
    typedef std::int32_t FloatMask __attribute__((vector_size(16)));
    static FloatMask Same(F a, F b) { return FloatMask(wasm_i32x4_eq(v128_t(a), v128_t(b))); }
    static FloatMask And(FloatMask a, FloatMask b) { return a & b; }
    static int Bits(FloatMask mask)
    {
        return static_cast<int>(wasm_i32x4_bitmask(v128_t(mask)) & 3);
    }

    // The lanes' x and y after each other, as a turn's velocity takes them in.
    using Pairs = F;
    // x / m and y / m of both lanes, in one division.
    static Pairs DividePairs(F x, F y, F m)
    {
        return F(wasm_i32x4_shuffle(v128_t(x), v128_t(y), 0, 4, 1, 5)) /
               F(wasm_i32x4_shuffle(v128_t(m), v128_t(m), 0, 0, 1, 1));
    }
    static Pairs NoPulls() { return Splat(-0.0f); }
    // The pairs of the lanes among `lanes`, and -0 for the others'.
    static Pairs KeepPulled(int lanes, Pairs v)
    {
        const std::int32_t first = -(lanes & 1), second = -((lanes >> 1) & 1);
        return F(wasm_v128_bitselect(v128_t(v), v128_t(NoPulls()),
                                     wasm_i32x4_make(first, first, second, second)));
    }
    static void StorePairs(float* out, Pairs v) { wasm_v128_store(out, v128_t(v)); }

    // A velocity that pulls are added to, one pull after the other in B's order: x and y side by
    // side in the lower lanes, each rounded to float as the straightforward code rounds it.
    using Sum = F;
    static Sum StartSum(const VECTOR2& v) { return F(wasm_f32x4_make(v.x, v.y, 0, 0)); }
    static VECTOR2 EndSum(Sum sum)
    {
        return {wasm_f32x4_extract_lane(v128_t(sum), 0), wasm_f32x4_extract_lane(v128_t(sum), 1)};
    }
    static void AddPairs(Sum& sum, const float* pairs, int count)
    {
        for (int k = 0; k < count; ++k) sum += Load(pairs + 2 * k);
    }
};

}  // namespace

#endif
