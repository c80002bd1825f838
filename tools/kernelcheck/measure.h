#ifndef KERNELCHECK_MEASURE_H
#define KERNELCHECK_MEASURE_H

// The kernels' own inner values for one pair, for a lane type: each source that includes this is
// compiled for its lanes' instruction set (main.cpp for the scalar kernel, vector.cpp for the
// four-lane one, wide.cpp for the eight-lane one, neon.cpp for arm64's two-lane one and
// simd128.cpp for WebAssembly's); main.cpp compares them with libm's.

#include <cstring>

#include "pairs/pair.h"
#include "pairs/lanemath.h"

struct Pair {
    PAIRBODY a, b;
};

// A kernel's own values for one pair, from its first lane.
struct KernelValues {
    double rho, d, phi;
    // The bearing, and whether every double within AtanError of phi narrows to it.
    float theta;
    bool bearingVouched;
    double f, fx, fy;
};

namespace {

// Lanes of width L::Width, the pair in every lane, through the kernels' own steps
// (pairs/lanemath.h). Only the lanes' own arithmetic is here, so that nothing compiled for one
// instruction set is shared with another source.
template <class L>
KernelValues Measure(const Pair& pair)
{
    using D = typename L::D;
    constexpr int Width = L::Width;
    float xs[Width], ys[Width], masses[Width];
    double roots[Width];
    for (int lane = 0; lane < Width; ++lane) {
        xs[lane] = pair.b.x;
        ys[lane] = pair.b.y;
        masses[lane] = pair.b.mass;
        roots[lane] = pair.b.root;
    }
    const GroupOffsets<L> offsets = Offsets<L>({xs, ys, masses, roots}, pair.a, 0);
    const Distance<L> distance = DistanceOf<L>(offsets.squared);
    const typename L::F p = MassProduct<L>(L::Splat(pair.a.mass), L::Load(masses));
    const D phi = Atan2<L>(offsets.x, offsets.y);
    typename L::FloatMask vouched;
    const typename L::F theta = Bearing<L>(phi, vouched);
    const Forces<L> forces =
        ForcesFrom<L>(offsets.x, offsets.y, distance.rho, distance.d, p, phi, theta);
    double lanes[Width];
    const auto first = [&](D v) {
        std::memcpy(lanes, &v, sizeof lanes);
        return lanes[0];
    };
    float thetas[Width];
    std::memcpy(thetas, &theta, sizeof thetas);
    return {first(distance.rho),         first(distance.d), first(phi),       thetas[0],
            (L::Bits(vouched) & 1) != 0, first(forces.f),   first(forces.fx), first(forces.fy)};
}

}  // namespace

#if defined(__x86_64__)
// Measure for the four-lane kernel, compiled for AVX2 (vector.cpp), and for the eight-lane one,
// compiled for AVX-512 (wide.cpp).
KernelValues MeasureVector(const Pair& pair);
KernelValues MeasureWide(const Pair& pair);
#elif defined(__aarch64__)
// Measure for the two-lane kernel, in Advanced SIMD (neon.cpp).
KernelValues MeasureNeon(const Pair& pair);
#elif defined(__wasm__)
// Measure for the two-lane kernel, in WebAssembly's SIMD (simd128.cpp).
KernelValues MeasureSimd128(const Pair& pair);
#endif

#endif
