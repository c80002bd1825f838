#ifndef PAIRLANES_H
#define PAIRLANES_H

// The kernels' evaluation of a turn's pairs, written once for lanes of any width: each kernel's
// source includes this with its own lane type (pairs/scalarlanes.h, pairs/avxlanes.h,
// pairs/avx512lanes.h) and instruction set. A turn's pairs go through passes over chunks of
// groups of lanes, on the numerics of pairs/lanemath.h, with the straightforward evaluation for
// the pairs whose bits those cannot vouch for. Everything here has internal linkage, so that no
// function compiled for one instruction set is ever called from another source.

#include "pairs/lanemath.h"
#include "pairs/pair.h"
#include "pairs/vector2.h"

namespace {

// A turn's pairs go by chunks of this many groups through a few passes, each of which takes its
// inputs from the ones before. No group waits for another, but the processor holds only so many
// steps that wait for the steps before them: a pass with long chains of steps fills up with the
// waiting steps of a few groups, where short passes keep many groups on the way at once (with
// atan2 in one pass, and the bearing and the strength in the pass of the pulls, a pair took a
// quarter longer). The additions to the velocity, which must come one after the other, go along
// with the next chunk's passes.
constexpr int ChunkGroups = 32;

// A chunk's pairs on their way through the passes.
template <class L>
struct Chunk {
    typename L::D x[ChunkGroups], y[ChunkGroups], squared[ChunkGroups];
    typename L::D rho[ChunkGroups], d[ChunkGroups];
    Reduced<L> reduced[ChunkGroups];
    typename L::D phi[ChunkGroups], eta[ChunkGroups], strength[ChunkGroups];
    typename L::F theta[ChunkGroups];
    // The lanes of each group that B pulls, those whose bearing is libm's, and those the
    // straightforward code must evaluate.
    int pulled[ChunkGroups];
    int bearing[ChunkGroups];
    int recheck[ChunkGroups];
};

// The pulls of a chunk's pairs divided by A's mass, x and y after each other, in B's order: -0,
// which changes no sum, where nothing pulls.
template <class L>
struct Quotients {
    float xy[2 * ChunkGroups * L::Width];
};

// The passes over a chunk, and the additions that go along with them, stand in this namespace and
// nothing else does: inlined into the turn or not, their code is told apart by these names in the
// debug information (the profile of scripts/benchmarks).
namespace passes {

// The previous chunk's quotients, all of a chunk, on their way into the velocity along the next
// chunk's first four passes: each addition waits for the one before, and a long run of them in
// one pass fills the processor with waiting steps. Each group of each of those passes takes a
// quarter of a group's quotients, or, in groups of fewer than four lanes, the separation takes a
// whole group's; what a short chunk leaves goes in at the end of the passes.
template <class L>
class Additions {
public:
    Additions(typename L::Sum& velocity, const Quotients<L>& quotients)
        : velocity(velocity), xy(quotients.xy), end(quotients.xy + 2 * ChunkGroups * L::Width)
    {
    }

    template <int Pass>
    void Next()
    {
        constexpr int Count = L::Width >= 4 ? L::Width / 4 : Pass == 0 ? L::Width : 0;
        L::AddPairs(velocity, xy, Count);
        xy += 2 * Count;
    }
    void Rest()
    {
        L::AddPairs(velocity, xy, static_cast<int>(end - xy) / 2);
        xy = end;
    }
    // The turn's last chunk, whose quotients no chunk after it takes along: those up to `pairs`.
    static void Last(typename L::Sum& velocity, const Quotients<L>& quotients, int pairs)
    {
        L::AddPairs(velocity, quotients.xy, pairs);
    }

private:
    typename L::Sum& velocity;
    const float* xy;
    const float* end;
};

}  // namespace passes

// A turn's first chunk has no quotients before it to add.
struct NoAdditions {
    template <int Pass>
    void Next()
    {
    }
    void Rest() {}
};

// Runs step(group) for the groups that anything pulls: for the others (A itself, a body on A's
// point) atan2 and the strength would divide by zero. Additions go on with every group.
template <int Pass, class L, class Adder, class Step>
void ForPulledGroups(const Chunk<L>& chunk, int groups, Adder& additions, Step step)
{
    for (int group = 0; group < groups; ++group) {
        additions.template Next<Pass>();
        if (chunk.pulled[group]) step(group);
    }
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

// The lanes that stand so far apart that they cannot touch A and d cannot be 0, whatever the
// roundings of d: the separation then leaves rho and d to a later pass, where the square root
// keeps no long chain of steps waiting. With rho >= 2^-126 (squared >= NormalSquare), a float of
// full precision, d > sqrt(squared) L (1 - 2^-22.9); and contact^2 < squared ApartScale, with the
// roundings of both products, gives contact < sqrt(squared) L (1 - 2^-21 + 2^-50). NaN fails the
// tests; an infinite square passes them, rightly, for d is then beyond every contact distance.
constexpr double ApartScale = LengthScale * LengthScale * (1 - 0x1p-20);
constexpr double NormalSquare = 0x1p-252;

template <class L>
int Apart(const GroupOffsets<L>& offsets)
{
    return L::Bits(L::And(L::Less(offsets.contact * offsets.contact, offsets.squared * ApartScale),
                          L::GreaterEqual(offsets.squared, L::Splat(NormalSquare))));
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

namespace passes {

// The offsets and the contact test of a chunk's groups from `first`, with rho and d where bodies
// stand near A. Returns the groups up to the one with the first touching body, if any; `stop` is
// then that body, else the end of the chunk.
template <class L, class Adder>
int Separate(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int first, int end,
             Chunk<L>& chunk, Adder& additions, int& stop, bool& touched)
{
    constexpr int Width = L::Width;
    const int pairs = end - first < ChunkGroups * Width ? end - first : ChunkGroups * Width;
    const GroupLanes<Width> lanes(self, first, pairs);
    for (int group = 0; group < lanes.Groups(); ++group) {
        additions.template Next<0>();
        const int j = first + group * Width;
        const GroupOffsets<L> offsets = Offsets<L>(bodies, a, j);
        chunk.x[group] = offsets.x;
        chunk.y[group] = offsets.y;
        chunk.squared[group] = offsets.squared;
        const int valid = lanes.Of(group);
        if ((Apart<L>(offsets) & valid) == valid) {
            chunk.pulled[group] = valid;
            continue;
        }
        // Near A, on its point or beyond the shortcut's reach: as the straightforward code.
        const Distance<L> distance = DistanceOf<L>(offsets.squared);
        const int touching = valid & L::Bits(L::GreaterEqual(offsets.contact, distance.d));
        // Bodies at A's own point do not pull it, and none after the first that touches it.
        const int before = touching ? (touching & -touching) - 1 : valid;
        chunk.pulled[group] = before & valid & L::Bits(L::NotEqual(distance.d, L::Splat(0.0)));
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

// atan2's reduction for the chunk's groups.
template <class L, class Adder>
void Reductions(Chunk<L>& chunk, int groups, Adder& additions)
{
    ForPulledGroups<1>(chunk, groups, additions, [&](int group) {
        chunk.reduced[group] = Reduce<L>(chunk.x[group], chunk.y[group]);
    });
}

// And its angle; and rho and d, which the separation leaves to this pass: beside the
// polynomial, the square root costs little.
template <class L, class Adder>
void Angles(Chunk<L>& chunk, int groups, Adder& additions)
{
    ForPulledGroups<2>(chunk, groups, additions, [&](int group) {
        chunk.phi[group] = Angle<L>(chunk.reduced[group], chunk.x[group], chunk.y[group]);
        const Distance<L> distance = DistanceOf<L>(chunk.squared[group]);
        chunk.rho[group] = distance.rho;
        chunk.d[group] = distance.d;
    });
}

// The strengths of the groups' pulls, their bearings as floats and eta.
template <class L, class Adder>
void Strengths(const PAIRARRAYS& bodies, const PAIRBODY& a, int first, Chunk<L>& chunk, int groups,
               Adder& additions)
{
    using F = typename L::F;
    const F ma = L::Splat(a.mass);
    ForPulledGroups<3>(chunk, groups, additions, [&](int group) {
        const F p =
            L::Narrow(L::Widen(ma * L::Load(bodies.mass + first + group * L::Width)) * MassScale);
        chunk.strength[group] = Strength<L>(p, chunk.d[group], chunk.rho[group]);
        typename L::FloatMask vouched;
        chunk.theta[group] = Bearing<L>(chunk.phi[group], vouched);
        chunk.bearing[group] = L::Bits(vouched);
        chunk.eta[group] = Eta<L>(chunk.phi[group], chunk.theta[group]);
    });
}

// The pulls of the chunk's groups into `quotients`. Returns whether any pull is left to the
// straightforward code.
template <class L>
bool Pulls(const PAIRBODY& a, Chunk<L>& chunk, int groups, Quotients<L>& quotients)
{
    using D = typename L::D;
    using F = typename L::F;
    constexpr int Width = L::Width;
    const F ma = L::Splat(a.mass);
    int rechecks = 0;
    for (int group = 0; group < groups; ++group) {
        float* xy = quotients.xy + 2 * group * Width;
        const int pulled = chunk.pulled[group];
        chunk.recheck[group] = 0;
        if (!pulled) {
            L::StorePairs(xy, L::NoPulls());
            continue;
        }
        const D rho = chunk.rho[group];
        const D strength = chunk.strength[group];
        const Forces<L> forces =
            Pull<L>(chunk.x[group], chunk.y[group], rho, strength, chunk.eta[group]);
        // F 2 PullTolerance, with the product by a power of two taken first.
        const D tolerance = strength * (rho * (2 * PullTolerance));
        typename L::FloatMask vouchedX, vouchedY;
        const F fx = Component<L>(forces.fx, tolerance, vouchedX);
        const F fy = Component<L>(forces.fy, tolerance, vouchedY);
        // Forces of 0, beyond Ordinary or NaN (from values beyond the floats, which the vector
        // lanes do not clamp) are left to libm.
        const int ordinary =
            L::Bits(L::And(L::Less(L::Splat(0.0), tolerance),
                           L::Less(tolerance, L::Splat(Ordinary * (2 * PullTolerance)))));
        const int vouched = L::Bits(L::And(vouchedX, vouchedY)) & chunk.bearing[group] & ordinary;
        chunk.recheck[group] = pulled & ~vouched;
        rechecks |= chunk.recheck[group];
        const typename L::Pairs quotient = L::DividePairs(fx, fy, ma);
        L::StorePairs(xy, pulled == (1 << Width) - 1 ? quotient : L::KeepPulled(pulled, quotient));
    }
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

}  // namespace passes

// One chunk's passes from `first`, with the previous chunk's additions along: `stop` and
// `touched` as Separate gives them. Adds to `fallbacks` the pairs that the straightforward code
// evaluated.
template <class L, class Adder>
void ChunkOf(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int first, int end,
             Chunk<L>& chunk, Quotients<L>& quotients, Adder& additions, int& stop, bool& touched,
             long long& fallbacks)
{
    const int groups =
        passes::Separate<L>(bodies, a, self, first, end, chunk, additions, stop, touched);
    passes::Reductions<L>(chunk, groups, additions);
    passes::Angles<L>(chunk, groups, additions);
    passes::Strengths<L>(bodies, a, first, chunk, groups, additions);
    additions.Rest();
    if (passes::Pulls<L>(a, chunk, groups, quotients))
        fallbacks += passes::Recheck<L>(bodies, a, first, chunk, groups, quotients);
}

template <class L>
int PullRangeOf(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
                VECTOR2& velocity, long long& fallbacks)
{
    constexpr int Width = L::Width;
    // Kept apart from `velocity` until the end: stores to it could be loads of the arrays for
    // all the compiler knows, and neighbouring turns' velocities share cache lines.
    typename L::Sum sum = L::StartSum(velocity);
    Chunk<L> chunk;
    Quotients<L> quotients[2];
    int stop;
    bool touched;
    NoAdditions none;
    ChunkOf<L>(bodies, a, self, begin, end, chunk, quotients[0], none, stop, touched, fallbacks);
    int first = begin;
    int latest = 0;
    while (!touched && stop < end) {
        passes::Additions<L> additions(sum, quotients[latest]);
        first += ChunkGroups * Width;
        latest ^= 1;
        ChunkOf<L>(bodies, a, self, first, end, chunk, quotients[latest], additions, stop, touched,
                   fallbacks);
    }
    passes::Additions<L>::Last(sum, quotients[latest], stop - first);
    velocity = L::EndSum(sum);
    return stop;
}

}  // namespace

#endif
