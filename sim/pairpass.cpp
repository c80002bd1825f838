// The pair pass. The law, per pair (sim/pair.h): B changes A's velocity by G M m_B / (L^2 r^2),
// about 0.0059303 m_B / r^2 world units per step at world distance r; the two touch, and A
// absorbs B, when their centres are no farther apart than (m_A^1/4 + m_B^1/4) / 2.
//
// Why the fast pass gives the straightforward one's bits: positions stay fixed during the pass,
// and a turn that meets no contact only adds pulls to its own body's velocity, which no other
// turn reads (a merge reads the absorbed body's velocity, but merges happen only in turns that
// meet a contact). So every turn before the first one that meets a contact gives what it gives in
// array order, whenever and on whichever thread it runs: those turns run side by side, each on a
// copy of its body's velocity, that one then runs in order, merges and all, and the rest goes the
// same way from the turn after it. Within a turn the kernel adds the pulls in B's order, in
// float, as the straightforward code does, and gives each pull's bits (sim/pairlanes.h).

#include "sim/pairpass.h"

#include <algorithm>

#include "sim/object.h"
#include "sim/pair.h"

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

// Removes body j, which body i has absorbed. A body standing before A moves A up with it; the
// scan goes on with the body that has taken B's place.
void RemoveAbsorbed(std::vector<OBJECT>& bodies, int j, int& i)
{
    bodies.erase(bodies.begin() + j);
    if (j < i) --i;
}

}  // namespace

void PAIRPASS::Reference(std::vector<OBJECT>& bodies)
{
    for (int i = 0; i < static_cast<int>(bodies.size()); ++i) {
        for (int j = 0; j < static_cast<int>(bodies.size()); ++j) {
            if (j == i || !Interact(bodies[i], FourthRoot(bodies[i].GetMass()), bodies[j],
                                    FourthRoot(bodies[j].GetMass())))
                continue;
            RemoveAbsorbed(bodies, j, i);
            --j;
        }
    }
}

// Turns run side by side until one meets a contact; that one runs in order, and the rest goes the
// same way from the turn after it. Where contacts come thick, most turns run ahead are run in
// vain: the turns run side by side at a time double after a round without contact, and are
// twice the turns kept after one with.
void PAIRPASS::Run(std::vector<OBJECT>& objects)
{
    bodies.Take(objects);
    int window = bodies.Count();
    int i = 0;
    while (i < bodies.Count()) {
        const int stop = i + std::min(window, bodies.Count() - i);
        const int end = ApartTurns(objects, i, stop);
        window = end == stop ? 2 * window : 2 * (end - i) + 1;
        i = end;
        if (i == stop) continue;
        Turn(objects, i);
        ++i;
    }
}

void PAIRPASS::SetParallelism(int threads, int pairs)
{
    workers.SetThreads(threads);
    pairsPerTask = std::max(1, pairs);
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
void PAIRPASS::Turn(std::vector<OBJECT>& objects, int& i)
{
    for (int j = 0;;) {
        VECTOR2 velocity;
        objects[i].GetVelocity(velocity.x, velocity.y);
        long long fell = 0;
        j = pull(bodies.Arrays(), i, j, bodies.Count(), velocity, fell);
        objects[i].SetVelocity(velocity.x, velocity.y);
        fallbacks += fell;
        if (j == bodies.Count()) return;
        Merge(objects[i], objects[j]);
        RemoveAbsorbed(objects, j, i);
        bodies.Merged(i, objects[i].GetMass(), j);
    }
}

// Body i's turn on a copy of its velocity, given up at its first contact or once a turn before it
// has met one. True when it met none: the velocity is then the turn's result.
bool PAIRPASS::ApartTurn(int i, const std::atomic<int>& contact, VECTOR2& velocity,
                         long long& fell) const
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
int PAIRPASS::ApartTurns(std::vector<OBJECT>& objects, int begin, int end)
{
    velocities.resize(end - begin);
    std::atomic<int> contact{end};
    workers.Run(end - begin, Grain(bodies.Count() - 1), [&](int first, int last) {
        long long fell = 0;
        for (int i = begin + first; i < begin + last && i < contact.load(); ++i) {
            VECTOR2& velocity = velocities[i - begin];
            objects[i].GetVelocity(velocity.x, velocity.y);
            if (!ApartTurn(i, contact, velocity, fell)) LowerTo(contact, i);
        }
        fallbacks += fell;
    });
    const int kept = contact.load();
    for (int i = begin; i < kept; ++i)
        objects[i].SetVelocity(velocities[i - begin].x, velocities[i - begin].y);
    return kept;
}

// How many bodies make one task when each costs this many pair evaluations.
int PAIRPASS::Grain(int pairsPerBody) const
{
    return std::max(1, pairsPerTask / std::max(1, pairsPerBody));
}
