#ifndef KERNELCHECK_MEASURE_H
#define KERNELCHECK_MEASURE_H

// The kernels' own inner values for one pair against libm's, for a lane type: each source that
// includes this is compiled for its lanes' instruction set (main.cpp for the scalar and four-lane
// kernels, wide.cpp for the eight-lane one).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/pair.h"
#include "sim/pairlanes.h"

struct Pair {
    PAIRBODY a, b;
};

// The largest error seen, as a share of its bound, and the counts of one kernel on one set.
struct Tally {
    long long pairs = 0, differ = 0, fallbacks = 0;
    double atan = 0, pull = 0;
};

namespace {

// The kernels' inner values for one pair: lanes of width L::Width, the pair in lane 0.
template <class L>
void Measure(const Pair& pair, Tally& tally)
{
    using D = typename L::D;
    using F = typename L::F;
    constexpr int Width = L::Width;
    float xs[Width], ys[Width], masses[Width];
    for (int lane = 0; lane < Width; ++lane) {
        xs[lane] = pair.b.x;
        ys[lane] = pair.b.y;
        masses[lane] = pair.b.mass;
    }
    const D x = L::Widen(L::Splat(pair.a.x) - L::Load(xs));
    const D across = L::Widen(L::Splat(pair.a.y) - L::Load(ys));
    const D y = -across;
    const D rho = L::Sqrt(x * x + across * across);
    const D d = L::Widen(L::Narrow(L::Widen(L::Narrow(rho)) * LengthScale));
    const F p = L::Narrow(L::Widen(L::Splat(pair.a.mass) * L::Load(masses)) * MassScale);
    double values[Width];
    const auto first = [&](D v) {
        std::memcpy(values, &v, sizeof values);
        return values[0];
    };
    const PULL reference = Evaluate(pair.a, pair.b);
    if (reference.touching || !reference.pulled || !std::isfinite(first(rho))) return;
    const double xd = double(pair.a.x - pair.b.x), yd = double(pair.b.y - pair.a.y);
    const D phi = Atan2<L>(x, y);
    tally.atan = std::max(tally.atan, std::fabs(first(phi) - std::atan2(xd, yd)) / AtanError);
    typename L::FloatMask vouched;
    const F theta = Bearing<L>(phi, vouched);
    if (!(L::Bits(vouched) & 1)) return;
    float thetas[Width];
    std::memcpy(thetas, &theta, sizeof(float) * Width);
    const Forces<L> forces = ForcesFrom<L>(x, y, rho, d, p, phi, theta);
    const double f = first(forces.f);
    if (!(f > 0 && f < Ordinary)) return;
    const double dd = first(d);
    const float pp = Narrow(pair.a.mass * pair.b.mass * MassScale);
    const double libF = Gravity * pp / (dd * dd);
    const double bound = 2 * f * PullTolerance;
    const double fx = libF * std::sin(double(thetas[0]));
    const double fy = -libF * std::cos(double(thetas[0]));
    tally.pull = std::max(tally.pull, std::fabs(first(forces.fx) - fx) / bound);
    tally.pull = std::max(tally.pull, std::fabs(first(forces.fy) - fy) / bound);
}

}  // namespace

// Measure for the eight-lane kernel, compiled for AVX-512 (wide.cpp).
void MeasureWide(const Pair& pair, Tally& tally);

#endif
