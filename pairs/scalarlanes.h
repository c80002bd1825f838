#ifndef SCALARLANES_H
#define SCALARLANES_H

// Lanes of one pair for the kernels' evaluation (pairs/pairlanes.h), in plain double and float
// arithmetic: the kernel for every processor.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "pairs/pair.h"
#include "pairs/vector2.h"

namespace {

struct ScalarLanes {
    static constexpr int Width = 1;
    using D = double;
    using F = float;

    static F Load(const float* p) { return *p; }
    static D Load(const double* p) { return *p; }
    static F Splat(float v) { return v; }
    static D Splat(double v) { return v; }
    static D Widen(F v) { return v; }
    static F ToFloat(D v) { return static_cast<float>(v); }
    static F Narrow(D v) { return ::Narrow(v); }
    static D Sqrt(D v) { return std::sqrt(v); }
    static D Abs(D v) { return std::fabs(v); }
    static D WithSign(D magnitude, D sign) { return std::copysign(magnitude, sign); }
    // Unfused: the kernel for every processor has no fused multiply-add to call.
    static D MulAdd(D a, D b, D c) { return a * b + c; }
    static D NegMulAdd(D a, D b, D c) { return c - a * b; }
    static D NegMulSub(D a, D b, D c) { return -(a * b) - c; }
    static D Divide(D a, D b) { return a / b; }
    static bool Less(D a, D b) { return a < b; }
    static bool LessEqual(D a, D b) { return a <= b; }
    static bool Greater(D a, D b) { return a > b; }
    static bool GreaterEqual(D a, D b) { return a >= b; }
    static bool NotEqual(D a, D b) { return a != b; }
    // Without a branch: the conditions that select the reduction of atan2 follow no pattern.
    static D Select(bool m, D a, D b)
    {
        std::uint64_t u, v;
        std::memcpy(&u, &a, sizeof u);
        std::memcpy(&v, &b, sizeof v);
        const std::uint64_t mask = -std::uint64_t(m);
        const std::uint64_t chosen = (u & mask) | (v & ~mask);
        D result;
        std::memcpy(&result, &chosen, sizeof result);
        return result;
    }
    // a where v's sign bit is set, else b.
    static D WhereNegative(D v, D a, D b) { return Select(std::signbit(v), a, b); }
    static int Bits(bool m) { return m; }
    using FloatMask = bool;
    static bool Same(F a, F b)
    {
        std::uint32_t u, v;
        std::memcpy(&u, &a, sizeof u);
        std::memcpy(&v, &b, sizeof v);
        return u == v;
    }
    static bool And(bool a, bool b) { return a && b; }

    // The pair's x and y, as a turn's velocity takes them in.
    struct Pairs {
        float x, y;
    };
    static Pairs DividePairs(F x, F y, F m) { return {x / m, y / m}; }
    static Pairs NoPulls() { return {-0.0f, -0.0f}; }
    static Pairs KeepPulled(int lanes, Pairs v) { return lanes ? v : NoPulls(); }
    static void StorePairs(float* out, Pairs v)
    {
        out[0] = v.x;
        out[1] = v.y;
    }

    // A velocity that pulls are added to.
    struct Sum {
        float x, y;
    };
    static Sum StartSum(const VECTOR2& v) { return {v.x, v.y}; }
    static VECTOR2 EndSum(const Sum& sum) { return {sum.x, sum.y}; }
    static void AddPairs(Sum& sum, const float* pairs, int count)
    {
        for (int k = 0; k < count; ++k) {
            sum.x += pairs[2 * k];
            sum.y += pairs[2 * k + 1];
        }
    }
};

}  // namespace

#endif
