// The pair pass, on the law of pairs/pair.h.
//
// Why the fast pass gives the straightforward one's bits: positions stay fixed during the pass,
// and a turn that meets no contact only adds pulls to its own body's velocity, which no other
// turn reads (a merge reads the absorbed body's velocity, but merges happen only in turns that
// meet a contact). So every turn before the first one that meets a contact gives what it gives in
// array order, whenever and on whichever thread it runs: those turns run side by side, each on a
// copy of its body's velocity, that one then runs in order, merges and all, and the rest goes the
// same way from the turn after it. Within a turn the kernel adds the pulls in B's order, in
// float, as the straightforward code does, and gives each pull's bits (pairs/pairlanes.h).

#include "pairs/pairpass.h"

#include <algorithm>

namespace {

// A turn run side by side looks at whether an earlier turn has met a contact after this many
// pairs.
constexpr int SlicePairs = 1024;

// Lowers the value to `to` unless it is lower already.
void LowerTo(std::atomic<int>& value, int to)
{
    int seen = value.load();
    while (to < seen && !value.compare_exchange_weak(seen, to)) {
    }
}

// Room for `count` values and Padding zeros after them, which the kernels read as bodies of
// no account.
template <typename Value>
void Pad(std::vector<Value>& values, int count)
{
    values.resize(static_cast<std::size_t>(count) + PAIRBODIES::Padding);
    std::fill(values.begin() + count, values.end(), Value{0});
}

// Memory for `count` values; at least twice what there was, as a vector grows by itself, so that
// reserving for one more body at a time costs no more than letting the vector grow.
template <typename Value>
void MakeRoom(std::vector<Value>& values, int count)
{
    const std::size_t wanted = static_cast<std::size_t>(count);
    if (values.capacity() < wanted) values.reserve(std::max(wanted, 2 * values.capacity()));
}

// The body as the straightforward pass reads it, the fourth root of its mass taken anew.
PAIRBODY Straightforward(const PAIRBODIES& bodies, int index)
{
    const BODY body = bodies.Get(index);
    return {body.x, body.y, body.mass, FourthRoot(body.mass)};
}

}  // namespace

void PAIRBODIES::Reset(int bodies)
{
    count = bodies;
    Pad(x, count);
    Pad(y, count);
    Pad(mass, count);
    Pad(root, count);
    velocity.resize(count);
    origin.resize(count);
}

void PAIRBODIES::Reserve(int bodies)
{
    MakeRoom(x, bodies + Padding);
    MakeRoom(y, bodies + Padding);
    MakeRoom(mass, bodies + Padding);
    MakeRoom(root, bodies + Padding);
    MakeRoom(velocity, bodies);
    MakeRoom(origin, bodies);
}

PAIRARRAYS PAIRBODIES::Arrays() const
{
    return {x.data(), y.data(), mass.data(), root.data()};
}

int PAIRBODIES::Absorb(int survivor, int absorbed)
{
    const BODY merged = Merge(Get(survivor), Get(absorbed));
    mass[survivor] = merged.mass;
    root[survivor] = FourthRoot(merged.mass);
    velocity[survivor] = {merged.vx, merged.vy};
    x.erase(x.begin() + absorbed);
    y.erase(y.begin() + absorbed);
    mass.erase(mass.begin() + absorbed);
    root.erase(root.begin() + absorbed);
    velocity.erase(velocity.begin() + absorbed);
    origin.erase(origin.begin() + absorbed);
    --count;
    return absorbed < survivor ? survivor - 1 : survivor;
}

// After a merge the scan goes on with the body that has taken B's place.
void PAIRPASS::Reference(PAIRBODIES& bodies)
{
    for (int i = 0; i < bodies.Count(); ++i) {
        VECTOR2 velocity = bodies.GetVelocity(i);
        for (int j = 0; j < bodies.Count(); ++j) {
            if (j == i ||
                !Interact(Straightforward(bodies, i), Straightforward(bodies, j), velocity))
                continue;
            bodies.SetVelocity(i, velocity);
            i = bodies.Absorb(i, j);
            velocity = bodies.GetVelocity(i);
            --j;
        }
        bodies.SetVelocity(i, velocity);
    }
}

// Turns run side by side until one meets a contact; that one runs in order, and the rest goes the
// same way from the turn after it. Where contacts come thick, most turns run ahead are run in
// vain: the turns run side by side at a time double after a round without contact, and are
// twice the turns kept after one with.
void PAIRPASS::Run(PAIRBODIES& bodies)
{
    int window = bodies.Count();
    int i = 0;
    while (i < bodies.Count()) {
        const int stop = i + std::min(window, bodies.Count() - i);
        const int end = ApartTurns(bodies, i, stop);
        window = end == stop ? 2 * window : 2 * (end - i) + 1;
        i = end;
        if (i == stop) continue;
        Turn(bodies, i);
        ++i;
    }
}

void PAIRPASS::SetParallelism(int threads, int pairs)
{
    workers.SetThreads(threads);
    pairsPerTask = std::max(1, pairs);
}

void PAIRPASS::Reserve(int bodies)
{
    MakeRoom(velocities, bodies);
}

bool PAIRPASS::SetKernel(PAIRKERNEL chosen)
{
    if (!Supported(chosen)) return false;
    kernel = chosen;
    pull = PullRange(kernel);
    return true;
}

PAIRKERNEL PAIRPASS::GetKernel() const
{
    return kernel;
}

long long PAIRPASS::Fallbacks() const
{
    return fallbacks.load();
}

// Body i's turn, in array order, merges and all.
void PAIRPASS::Turn(PAIRBODIES& bodies, int& i)
{
    for (int j = 0;;) {
        VECTOR2 velocity = bodies.GetVelocity(i);
        long long fell = 0;
        j = pull(bodies.Arrays(), i, j, bodies.Count(), velocity, fell);
        bodies.SetVelocity(i, velocity);
        fallbacks += fell;
        if (j == bodies.Count()) return;
        i = bodies.Absorb(i, j);
    }
}

// Body i's turn on a copy of its velocity, given up at its first contact or once a turn before it
// has met one. True when it met none: the velocity is then the turn's result.
bool PAIRPASS::ApartTurn(const PAIRBODIES& bodies, int i, const std::atomic<int>& contact,
                         VECTOR2& velocity, long long& fell) const
{
    const int count = bodies.Count();
    for (int j = 0; j < count; j += SlicePairs) {
        if (contact.load(std::memory_order_relaxed) < i) return false;
        const int end = std::min(count, j + SlicePairs);
        if (pull(bodies.Arrays(), i, j, end, velocity, fell) != end) return false;
    }
    return true;
}

// Runs the turns from `begin` to `end` side by side and keeps the results of those before the
// first turn that meets a contact. Returns that turn, or `end` when none meets one.
int PAIRPASS::ApartTurns(PAIRBODIES& bodies, int begin, int end)
{
    velocities.resize(end - begin);
    std::atomic<int> contact{end};
    workers.Run(end - begin, Grain(bodies.Count() - 1), [&](int first, int last) {
        long long fell = 0;
        for (int i = begin + first; i < begin + last && i < contact.load(); ++i) {
            VECTOR2& velocity = velocities[i - begin];
            velocity = bodies.GetVelocity(i);
            if (!ApartTurn(bodies, i, contact, velocity, fell)) LowerTo(contact, i);
        }
        fallbacks += fell;
    });
    const int kept = contact.load();
    for (int i = begin; i < kept; ++i) bodies.SetVelocity(i, velocities[i - begin]);
    return kept;
}

// How many bodies make one task when each costs this many pair evaluations.
int PAIRPASS::Grain(int pairsPerBody) const
{
    return std::max(1, pairsPerTask / std::max(1, pairsPerBody));
}
