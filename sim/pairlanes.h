#ifndef PAIRLANES_H
#define PAIRLANES_H

// The kernels' evaluation of a turn's pairs, written once for lanes of any width: each kernel's
// source includes this with its own lane type (sim/scalarlanes.h, sim/avxlanes.h,
// sim/avx512lanes.h) and instruction set. Everything here has internal linkage, so that no
// function compiled for one instruction set is ever called from another source.
//
// A pair's bits are those of the straightforward evaluation (sim/pair.cpp), which narrows three
// results of libm functions to floats: the bearing theta = atan2 + pi, and F sin theta and
// -F cos theta. The kernels compute atan2 with a polynomial of their own and take sin and cos of
// theta from the pair's own geometry (below), which libm does not do; so each of those three
// values is accepted only when every double within the kernel's error bound plus libm's narrows
// to one and the same float: libm's result lies in that interval, and narrowing is monotone, so
// it narrows to that float too. A pair that fails the test is evaluated again by the
// straightforward code. Everything else (differences, squares, square roots, products,
// quotients, the contact test) is done in the same order and precision as there, and IEEE
// arithmetic gives the same bits for it in every lane.

#include <cfloat>
#include <cstdint>

#include "sim/pair.h"
#include "sim/pairkernel.h"

namespace {

// Bounds on the kernels' errors together with libm's, and how they were found. The atan2 below
// rounds once in its quotient (2^-53 relative), its polynomial is within 1.23 units of 2^-53, and
// the sums of its result add a unit or two in the last place; libm's atan2 and sin and cos are
// within a unit in the last place. scripts/kernelcheck compares every kernel with libm over
// 8e7 pairs of dense and adversarial sets (grids, wide random sets, bearings on and near the axes
// and near 0, the reduction's boundaries, signed zeros, tiny and huge distances and masses), with
// subnormal numbers kept and flushed to zero: the largest errors it saw were 1/32 of AtanError
// (2^-51, a unit in the last place of atan2 near pi) and 1/150 of PullTolerance, and none of its
// pairs came out with other bits than libm's. The step itself always runs with subnormal numbers
// kept, whatever mode a library has left the processor in (sim/floatmode.h); the check in the
// other mode shows that the kernels' rounding tests do not lean on it.
//
// |atan2 of a kernel - atan2 of libm|, in radians.
constexpr double AtanError = 0x1p-46;
// |F sin theta of a kernel - F sin theta of libm| as a share of 2 F, and the same for
// -F cos theta: it covers the roundings and the error of eta, which is that of atan2.
constexpr double PullTolerance = 0x1p-44;

// pi as a sum of two doubles; its quarters are reached exactly by multiplying by powers of two,
// and 3 pi / 4 within half a unit of 2^-52.
constexpr double PiHigh = 0x1.921fb54442d18p+1;
constexpr double PiLow = 0x1.1a62633145c07p-53;
constexpr double QuarterPiHigh = PiHigh / 4;
constexpr double QuarterPiLow = PiLow / 4;
// tan(pi / 8) and tan(3 pi / 8).
constexpr double TanEighthPi = 0.41421356237309503;
constexpr double TanThreeEighthsPi = 2.414213562373095;

// atan(u) = u + u z P(z) with z = u^2, for |u| <= tan(pi / 8): P interpolates at 10 Chebyshev
// points of z, which puts it within 1.23 units of 2^-53 of atan, as a share of atan
// (`drovna-kernelcheck fit` makes it).
constexpr double Atan[] = {
    -0x1.5555555555546p-2, 0x1.9999999990aap-3,  -0x1.2492491dd4b8p-3,  0x1.c71c6dd1cc846p-4,
    -0x1.745c7f8462615p-4, 0x1.3b068f0027d6ap-4, -0x1.105e40fa8eff9p-4, 0x1.d5eb9c34a48eep-5,
    -0x1.6f465b64849b6p-5, 0x1.74bea99339f0dp-6,
};

// P(z) by Estrin's scheme: fewer dependent steps than Horner's.
template <class D>
D AtanPolynomial(D z)
{
    const D z2 = z * z;
    const D z4 = z2 * z2;
    const D p03 = (Atan[0] + Atan[1] * z) + (Atan[2] + Atan[3] * z) * z2;
    const D p47 = (Atan[4] + Atan[5] * z) + (Atan[6] + Atan[7] * z) * z2;
    const D p89 = Atan[8] + Atan[9] * z;
    return p03 + (p47 + p89 * z4) * z4;
}

// atan2(a, b) for a and b that are floats, finite and not both zero. The quotient u is the one
// rounding before the polynomial: a +- b is exact for floats within a factor of tan(3 pi / 8)
// of each other.
template <class L>
typename L::D Atan2(typename L::D a, typename L::D b)
{
    using D = typename L::D;
    const D ua = L::Abs(a);
    const D ub = L::Abs(b);
    // The angle from the b axis is alpha = k pi / 4 + atan(u): k = 0 near it, 2 near the a axis,
    // 1 between; behind (b < 0) the angle is pi - alpha.
    const auto nearA = L::Greater(ua, ub * TanThreeEighthsPi);
    const auto nearB = L::LessEqual(ua, ub * TanEighthPi);
    const D u = L::Divide(L::Select(nearA, -ub, L::Select(nearB, ua, ua - ub)),
                          L::Select(nearA, ua, L::Select(nearB, ub, ua + ub)));
    const D k = L::Select(nearA, L::Splat(2.0), L::Select(nearB, L::Splat(0.0), L::Splat(1.0)));
    const auto behind = L::Less(b, L::Splat(0.0));
    const D quarters = L::Select(behind, 4.0 - k, k);
    const D v = L::Select(behind, -u, u);
    const D z = u * u;
    const D magnitude =
        (quarters * QuarterPiHigh + v) + (quarters * QuarterPiLow + v * (z * AtanPolynomial(z)));
    return L::CopySign(magnitude, a);
}

// The bearing theta = phi + pi as libm's bits, where every double within AtanError of phi gives
// one float: `vouched` holds the lanes where it does.
template <class L>
typename L::F Bearing(typename L::D phi, typename L::FloatMask& vouched)
{
    const typename L::F low = L::ToFloat((phi - AtanError) + AngleOffset);
    const typename L::F high = L::ToFloat((phi + AtanError) + AngleOffset);
    vouched = L::Same(low, high);
    return high;
}

// F sin theta and -F cos theta before narrowing, with F = G p / d^2, for a pair whose offsets are
// x = xa - xb and y = yb - ya, rho = |(x, y)|, and phi = atan2(x, y), theta = the float bearing.
// Then theta = pi + phi + eta, with eta tiny (the bearing's own rounding and that of pi), and
// with sin phi = x / rho and cos phi = y / rho:
// F sin theta = -F (x cos eta + y sin eta) / rho, -F cos theta = F (y cos eta - x sin eta) / rho.
// |eta| < 2.5e-7, so cos eta = 1 - eta^2 / 2 and sin eta = eta to far below 2^-53.
template <class L>
struct Forces {
    typename L::D fx, fy, f;
};

template <class L>
Forces<L> ForcesFrom(typename L::D x, typename L::D y, typename L::D rho, typename L::D d,
                     typename L::F p, typename L::D phi, typename L::F theta)
{
    using D = typename L::D;
    const D eta = ((L::Widen(theta) - PiHigh) - phi) - PiLow;
    const D cosEta = 1.0 - 0.5 * (eta * eta);
    const D k = L::Divide(Gravity * L::Widen(p), (d * d) * rho);
    return {-(k * (x * cosEta + y * eta)), k * (y * cosEta - x * eta), k * rho};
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

// A turn's pairs go by chunks of this many groups, in short passes with no step of one group
// waiting for another's: the processor then has many groups on the way at once. The additions
// to the velocity, which must come one after the other, go along with the next chunk's pulls.
constexpr int ChunkGroups = 32;

// A chunk's pairs on their way through the passes.
template <class L>
struct Chunk {
    typename L::D x[ChunkGroups], y[ChunkGroups], rho[ChunkGroups], d[ChunkGroups];
    typename L::D phi[ChunkGroups];
    // The lanes of each group that B pulls, and those the straightforward code must evaluate.
    int pulled[ChunkGroups];
    int recheck[ChunkGroups];
};

// The pulls of a chunk's pairs divided by A's mass, x and y after each other, in B's order: -0,
// which changes no sum, where nothing pulls.
template <class L>
struct Quotients {
    float xy[2 * ChunkGroups * L::Width];
};

// The separation of A and the group of bodies from j, and which of the group's lanes touch A,
// exactly as the straightforward code computes them.
template <class L>
struct GroupSeparation {
    typename L::D x, across, rho, d;
    int touching;
};

template <class L>
GroupSeparation<L> Separation(const PAIRARRAYS& bodies, const PAIRBODY& a, int j, int lanes)
{
    using D = typename L::D;
    const D x = L::Widen(L::Splat(a.x) - L::Load(bodies.x + j));
    const D across = L::Widen(L::Splat(a.y) - L::Load(bodies.y + j));
    const D rho = L::Sqrt(x * x + across * across);
    const D d = L::Widen(L::Narrow(L::Widen(L::Narrow(rho)) * LengthScale));
    const D contact = (L::Splat(a.root) + L::Load(bodies.root + j)) * LengthScale * ContactFactor;
    return {x, across, rho, d, lanes & L::Bits(L::GreaterEqual(contact, d))};
}

// The lanes of the groups of a range of `pairs` bodies from `first`: all of them but those past
// the range and self.
template <int Width>
class GroupLanes {
public:
    GroupLanes(int self, int first, int pairs)
        : groups((pairs + Width - 1) / Width), last(Full >> (groups * Width - pairs)),
          selfGroup(self >= first && self < first + pairs ? (self - first) / Width : -1),
          selfLane(selfGroup >= 0 ? 1 << ((self - first) % Width) : 0)
    {
    }

    int Groups() const { return groups; }
    int Of(int group) const
    {
        const int lanes = group == groups - 1 ? last : Full;
        return group == selfGroup ? lanes & ~selfLane : lanes;
    }

private:
    static constexpr int Full = (1 << Width) - 1;
    int groups, last, selfGroup, selfLane;
};

// The separations and the contact test of a chunk's groups from `first`. Returns the groups up
// to the one with the first touching body, if any; `stop` is then that body, else the end of the
// chunk.
template <class L>
int Separate(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int first, int end,
             Chunk<L>& chunk, int& stop, bool& touched)
{
    constexpr int Width = L::Width;
    const int pairs = end - first < ChunkGroups * Width ? end - first : ChunkGroups * Width;
    const GroupLanes<Width> lanes(self, first, pairs);
    for (int group = 0; group < lanes.Groups(); ++group) {
        const int j = first + group * Width;
        const GroupSeparation<L> separation = Separation<L>(bodies, a, j, lanes.Of(group));
        const int touching = separation.touching;
        // Bodies at A's own point do not pull it, and none after the first that touches it.
        const int before = touching ? (touching & -touching) - 1 : lanes.Of(group);
        chunk.pulled[group] =
            before & lanes.Of(group) & L::Bits(L::NotEqual(separation.d, L::Splat(0.0)));
        chunk.x[group] = separation.x;
        // yb - ya, but for the sign of a zero, which leaves atan2 and the pulls as they are.
        chunk.y[group] = -separation.across;
        chunk.rho[group] = separation.rho;
        chunk.d[group] = separation.d;
        if (touching) {
            stop = j + __builtin_ctz(touching);
            touched = true;
            return group + 1;
        }
    }
    stop = first + pairs;
    touched = false;
    return lanes.Groups();
}

// atan2 of the groups that anything pulls: for the others (A itself, a body on A's point) it
// would divide by zero.
template <class L>
void Bearings(Chunk<L>& chunk, int groups)
{
    for (int group = 0; group < groups; ++group)
        if (chunk.pulled[group]) chunk.phi[group] = Atan2<L>(chunk.x[group], chunk.y[group]);
}

// The pulls of the chunk's groups into `quotients`. Meanwhile the previous chunk's quotients,
// `earlier` of them, are added to the velocity: one after the other, they would keep the
// processor waiting. Returns whether any pull is left to the straightforward code.
template <class L>
bool Pulls(const PAIRARRAYS& bodies, const PAIRBODY& a, int first, Chunk<L>& chunk, int groups,
           Quotients<L>& quotients, const Quotients<L>& previous, int earlier,
           typename L::Sum& velocity)
{
    using F = typename L::F;
    constexpr int Width = L::Width;
    const F ma = L::Splat(a.mass);
    int added = 0;
    int rechecks = 0;
    for (int group = 0; group < groups; ++group) {
        if (added + Width <= earlier) {
            L::AddPairs(velocity, previous.xy + 2 * added, Width);
            added += Width;
        }
        float* xy = quotients.xy + 2 * group * Width;
        const int pulled = chunk.pulled[group];
        chunk.recheck[group] = 0;
        if (!pulled) {
            L::StorePairs(xy, L::Splat(-0.0f), L::Splat(-0.0f));
            continue;
        }
        const F p =
            L::Narrow(L::Widen(ma * L::Load(bodies.mass + first + group * Width)) * MassScale);
        typename L::FloatMask bearing, vouchedX, vouchedY;
        const F theta = Bearing<L>(chunk.phi[group], bearing);
        const Forces<L> forces = ForcesFrom<L>(chunk.x[group], chunk.y[group], chunk.rho[group],
                                               chunk.d[group], p, chunk.phi[group], theta);
        const typename L::D tolerance = forces.f * (2 * PullTolerance);
        const F fx = Component<L>(forces.fx, tolerance, vouchedX);
        const F fy = Component<L>(forces.fy, tolerance, vouchedY);
        // Forces of 0, beyond Ordinary or NaN (from values beyond the floats, which the vector
        // lanes do not clamp) are left to libm.
        const int ordinary = L::Bits(
            L::And(L::Less(L::Splat(0.0), forces.f), L::Less(forces.f, L::Splat(Ordinary))));
        const int vouched = L::Bits(L::And(L::And(bearing, vouchedX), vouchedY)) & ordinary;
        chunk.recheck[group] = pulled & ~vouched;
        rechecks |= chunk.recheck[group];
        const F ax = L::DivideFloats(fx, ma);
        const F ay = L::DivideFloats(fy, ma);
        if (pulled == (1 << Width) - 1)
            L::StorePairs(xy, ax, ay);
        else
            L::StorePairs(xy, L::Keep(pulled, ax, -0.0f), L::Keep(pulled, ay, -0.0f));
    }
    L::AddPairs(velocity, previous.xy + 2 * added, earlier - added);
    return rechecks != 0;
}

// The straightforward evaluation for the pairs the kernel could not vouch for.
template <class L>
long long Recheck(const PAIRARRAYS& bodies, const PAIRBODY& a, int first, const Chunk<L>& chunk,
                  int groups, Quotients<L>& quotients)
{
    long long rechecked = 0;
    for (int group = 0; group < groups; ++group) {
        for (int lanes = chunk.recheck[group]; lanes; lanes &= lanes - 1) {
            const int b = first + group * L::Width + __builtin_ctz(lanes);
            const PULL pull =
                Evaluate(a, {bodies.x[b], bodies.y[b], bodies.mass[b], bodies.root[b]});
            quotients.xy[2 * (b - first)] = pull.fx / a.mass;
            quotients.xy[2 * (b - first) + 1] = pull.fy / a.mass;
            ++rechecked;
        }
    }
    return rechecked;
}

template <class L>
int PullRangeOf(const PAIRARRAYS& bodies, int self, int begin, int end, VECTOR2& velocity,
                long long& fallbacks)
{
    constexpr int Width = L::Width;
    const PAIRBODY a{bodies.x[self], bodies.y[self], bodies.mass[self], bodies.root[self]};
    // Kept apart from `velocity` until the end: stores to it could be loads of the arrays for
    // all the compiler knows, and neighbouring turns' velocities share cache lines.
    typename L::Sum sum = L::StartSum(velocity);
    Chunk<L> chunk;
    Quotients<L> quotients[2];
    int earlier = 0;
    int stop = end;
    for (int first = begin, turn = 0; first < end; first += ChunkGroups * Width, turn ^= 1) {
        bool touched;
        const int groups = Separate<L>(bodies, a, self, first, end, chunk, stop, touched);
        Bearings<L>(chunk, groups);
        if (Pulls<L>(bodies, a, first, chunk, groups, quotients[turn], quotients[turn ^ 1], earlier,
                     sum))
            fallbacks += Recheck<L>(bodies, a, first, chunk, groups, quotients[turn]);
        earlier = stop - first;
        if (touched || stop == end) {
            L::AddPairs(sum, quotients[turn].xy, earlier);
            break;
        }
    }
    velocity = L::EndSum(sum);
    return stop;
}

}  // namespace

#endif
