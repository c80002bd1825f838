#ifndef LANEMATH_H
#define LANEMATH_H

// The numerics of the kernels' lanes, written once for lanes of any width: the error bounds, a
// pair's offsets, distance and product of masses, atan2 and its polynomial, the bearing and the
// pulls (pairs/pairlanes.h takes a turn's pairs through them; drovna-kernelcheck measures them).
// Everything here has internal linkage, so that no function compiled for one instruction set is
// ever called from another source.
//
// A pair's bits are those of the straightforward evaluation (pairs/pair.cpp), which narrows three
// results of libm functions to floats: the bearing theta = atan2 + pi, and F sin theta and
// -F cos theta. The kernels compute atan2 with a polynomial of their own and take sin and cos of
// theta from the pair's own geometry (below), which libm does not do; so each of those three
// values is accepted only when every double within the kernel's error bound plus libm's narrows
// to one and the same float: libm's result lies in that interval, and narrowing is monotone, so
// it narrows to that float too. A pair that fails the test is evaluated again by the
// straightforward code. Everything else (differences, squares, square roots, products,
// quotients, the contact test) rounds where it rounds there, and IEEE arithmetic gives the same
// bits for it in every lane: where a fused multiply-add or a product by a folded constant stands
// in for two operations, it is because the part it leaves out is exact, and where a step of the
// straightforward code waits for a later pass, it is because a bound shows that it cannot decide
// the contact test (both said where they happen). In the kernels' own approximations, fused
// multiply-adds (where the lanes have them) only change how near the bounds the errors come.

#include "pairs/pair.h"

namespace {

// Bounds on the kernels' errors together with libm's, and how they were found. The atan2 below
// rounds once in its quotient (2^-53 relative), its polynomial is within 34 units of 2^-53 of
// atan(u) (2^-49 in radians), and the sums of its result add a unit or two in the last place
// (2^-51 near pi); libm's atan2 and sin and cos are within a unit in the last place. The pulls
// add the error of eta, which is that of atan2, the cosine of eta taken as 1 (2^-45 of F at most)
// and a few roundings. drovna-kernelcheck compares every kernel with libm over 8e7 pairs of
// dense and adversarial sets (grids, wide random sets, bearings on and near the axes and near 0,
// the reduction's boundaries, signed zeros, tiny and huge distances and masses), with subnormal
// numbers kept and flushed to zero: the largest errors it saw were 1/8 of AtanError and 1/4 of
// PullTolerance (the cosine, where the bearing's rounding is largest), and none of its pairs
// came out with other bits than libm's. The step itself always runs with subnormal numbers kept,
// whatever mode a library has left the processor in (pairs/floatmode.h); the check in the other
// mode shows that the kernels' rounding tests do not lean on it.
//
// |atan2 of a kernel - atan2 of libm|, in radians.
constexpr double AtanError = 0x1p-46;
// |F sin theta of a kernel - F sin theta of libm| as a share of 2 F, and the same for
// -F cos theta.
constexpr double PullTolerance = 0x1p-44;

// pi as a sum of two doubles, and how far the law's pi (AngleOffset) lies above pi.
constexpr double PiHigh = 0x1.921fb54442d18p+1;
constexpr double PiLow = 0x1.1a62633145c07p-53;
constexpr double PiExcess = (AngleOffset - PiHigh) - PiLow;
constexpr double QuarterPi = PiHigh / 4;
// tan(pi / 8) and tan(3 pi / 8).
constexpr double TanEighthPi = 0.41421356237309503;
constexpr double TanThreeEighthsPi = 2.414213562373095;

// atan(u) = u + u z P(z) with z = u^2, for |u| <= tan(pi / 8): P interpolates at 9 Chebyshev
// points of z, which puts it within 34 units of 2^-53 of atan, as a share of atan
// (`drovna-kernelcheck fit 9` makes it).
constexpr double Atan[] = {
    -0x1.55555555553a4p-2, 0x1.99999998d17aap-3, -0x1.249248aa7a9eap-3,
    0x1.c71c382a9a596p-4,  -0x1.74563e0493fp-4,  0x1.3a9d98b622e96p-4,
    -0x1.0c533ddf309adp-4, 0x1.a76e5302e1839p-5, -0x1.be2efdce67b97p-6,
};
constexpr int AtanTerms = sizeof Atan / sizeof Atan[0];

// P(z) by Horner's rule, the fewest operations: the passes below keep enough groups on the way
// that its chain of dependent steps costs no time.
template <class L>
typename L::D AtanPolynomial(typename L::D z)
{
    typename L::D p = L::Splat(Atan[AtanTerms - 1]);
    for (int k = AtanTerms - 2; k >= 0; --k) p = L::MulAdd(p, z, L::Splat(Atan[k]));
    return p;
}

// The offsets of A and the group of bodies from j, the square of their distance, exactly as the
// straightforward code computes them, and the distance at which the two touch, in metres.
template <class L>
struct GroupOffsets {
    typename L::D x, y, squared, contact;
};

template <class L>
GroupOffsets<L> Offsets(const PAIRARRAYS& bodies, const PAIRBODY& a, int j)
{
    using D = typename L::D;
    const D x = L::Widen(L::Splat(a.x) - L::Load(bodies.x + j));
    const D y = L::Widen(L::Load(bodies.y + j) - L::Splat(a.y));
    // The squares of floats are exact in double, so the fused sum rounds once, as the sum does.
    const D squared = L::MulAdd(x, x, y * y);
    // Halving is exact for these sums, which stay far from the subnormal numbers: the product by
    // half the scale is the two products.
    const D contact = (L::Splat(a.root) + L::Load(bodies.root + j)) * (LengthScale * ContactFactor);
    return {x, y, squared, contact};
}

// rho and d = rho L as floats, exactly as the straightforward code computes them.
template <class L>
struct Distance {
    typename L::D rho, d;
};

template <class L>
Distance<L> DistanceOf(typename L::D squared)
{
    const typename L::D rho = L::Sqrt(squared);
    return {rho, L::Widen(L::Narrow(L::Widen(L::Narrow(rho)) * LengthScale))};
}

// The product of the masses as a float in kilograms, p = ma mb M, exactly as the straightforward
// code computes it.
template <class L>
typename L::F MassProduct(typename L::F ma, typename L::F mb)
{
    return L::Narrow(L::Widen(ma * mb) * MassScale);
}

// atan2(a, b) for a and b that are floats, finite and not both zero, in two parts (the kernels
// take them in passes of their own): the reduction to |u| <= tan(pi / 8), and the angle. The
// quotient u is the one rounding before the polynomial: a +- b is exact for floats within a
// factor of tan(3 pi / 8) of each other.
//
// The angle from the b axis is alpha = k pi / 4 + atan(u): k = 0 near it, 2 near the a axis, 1
// between; `quarters` is k pi / 4. Behind (b < 0) the angle is pi - alpha.
template <class L>
struct Reduced {
    typename L::D u, quarters;
};

template <class L>
Reduced<L> Reduce(typename L::D a, typename L::D b)
{
    using D = typename L::D;
    const D ua = L::Abs(a);
    const D ub = L::Abs(b);
    const auto nearA = L::Greater(ua, ub * TanThreeEighthsPi);
    const auto nearB = L::LessEqual(ua, ub * TanEighthPi);
    const D u = L::Divide(L::Select(nearA, -ub, L::Select(nearB, ua, ua - ub)),
                          L::Select(nearA, ua, L::Select(nearB, ub, ua + ub)));
    const D quarters = L::Select(nearA, L::Splat(2 * QuarterPi),
                                 L::Select(nearB, L::Splat(0.0), L::Splat(QuarterPi)));
    return {u, quarters};
}

template <class L>
typename L::D Angle(const Reduced<L>& reduced, typename L::D a, typename L::D b)
{
    using D = typename L::D;
    const D u = reduced.u;
    const D z = u * u;
    const D alpha = reduced.quarters + L::MulAdd(u * z, AtanPolynomial<L>(z), u);
    // Behind takes b = -0 too: alpha is pi / 2 there, and so is pi - alpha.
    return L::WithSign(L::WhereNegative(b, PiHigh - alpha, alpha), a);
}

template <class L>
typename L::D Atan2(typename L::D a, typename L::D b)
{
    return Angle<L>(Reduce<L>(a, b), a, b);
}

// The bearing theta = phi + pi as libm's bits, where every double within AtanError of phi gives
// one float: `vouched` holds the lanes where it does. The sum s = phi + pi rounds once, by at most
// 2^-51 below 2 pi, so the doubles within BearingMargin of s take in those within AtanError of
// phi, each plus the law's pi as the straightforward code rounds it.
constexpr double BearingMargin = AtanError + 0x1p-51;

template <class L>
typename L::F Bearing(typename L::D phi, typename L::FloatMask& vouched)
{
    const typename L::D s = phi + AngleOffset;
    const typename L::F high = L::ToFloat(s + BearingMargin);
    vouched = L::Same(L::ToFloat(s - BearingMargin), high);
    return high;
}

// F sin theta and -F cos theta before narrowing, with F = G p / d^2, for a pair whose offsets are
// x = xa - xb and y = yb - ya, rho = |(x, y)|, and phi = atan2(x, y), theta = the float bearing.
// Then theta = pi + phi + eta, with eta tiny (the bearing's own rounding and the law's pi's excess
// over pi), and with sin phi = x / rho and cos phi = y / rho:
// F sin theta = -F (x cos eta + y sin eta) / rho, -F cos theta = F (y cos eta - x sin eta) / rho.
// |eta| < 2.4e-7, so sin eta = eta to far below 2^-53, and cos eta = 1 within 2^-45: that much
// of PullTolerance goes to leaving the cosine out.
template <class L>
struct Forces {
    typename L::D fx, fy, f;
};

// eta for phi and its bearing theta. theta - (phi + AngleOffset - PiExcess) is exact, the two being
// that near; the two roundings of that sum, 2^-51 each at most, are left out.
template <class L>
typename L::D Eta(typename L::D phi, typename L::F theta)
{
    return L::Widen(theta) - ((phi + AngleOffset) - PiExcess);
}

// F / rho = G p / (d^2 rho), which turns the offsets into the pull.
template <class L>
typename L::D Strength(typename L::F p, typename L::D d, typename L::D rho)
{
    return L::Divide(Gravity * L::Widen(p), (d * d) * rho);
}

template <class L>
Forces<L> Pull(typename L::D x, typename L::D y, typename L::D rho, typename L::D strength,
               typename L::D eta)
{
    return {strength * L::NegMulSub(y, eta, x), strength * L::NegMulAdd(x, eta, y), strength * rho};
}

template <class L>
Forces<L> ForcesFrom(typename L::D x, typename L::D y, typename L::D rho, typename L::D d,
                     typename L::F p, typename L::D phi, typename L::F theta)
{
    return Pull<L>(x, y, rho, Strength<L>(p, d, rho), Eta<L>(phi, theta));
}

// A force component as libm's float, where every double within the tolerance of it narrows to
// one float: `vouched` holds the lanes where it does. Both components are at most F, so one
// tolerance of 2 F PullTolerance serves for both; below Ordinary (the callers leave larger forces
// to libm) the component needs no clamping to the floats.
constexpr double Ordinary = 0x1p127;

template <class L>
typename L::F Component(typename L::D value, typename L::D tolerance,
                        typename L::FloatMask& vouched)
{
    const typename L::F high = L::ToFloat(value + tolerance);
    vouched = L::Same(L::ToFloat(value - tolerance), high);
    return high;
}

}  // namespace

#endif
