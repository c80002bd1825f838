#ifndef SCALARLANES_H
#define SCALARLANES_H

// Lanes of one pair for the kernels' evaluation (sim/pairlanes.h), in plain double and float
// arithmetic: the kernel for every processor.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "sim/pair.h"
#include "sim/vector2.h"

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
    static D CopySign(D magnitude, D sign) { return std::copysign(magnitude, sign); }
    static D Divide(D a, D b) { return a / b; }
    static F DivideFloats(F a, F b) { return a / b; }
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
    static void StorePairs(float* out, F x, F y)
    {
        out[0] = x;
        out[1] = y;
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
    // The value where the lane is among `lanes`, else `other`.
    static F Keep(int lanes, F v, float other) { return lanes ? v : other; }
};

}  // namespace

#endif
