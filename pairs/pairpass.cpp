// The pair pass, on the law of pairs/pair.h.
//
// Why the parallel pass gives the straightforward one's bits: positions stay fixed during the
// pass, and only merges change masses, so the pass's merges can be found before its pulls
// (pairs/mergeplan.h). With them known, every turn knows the values that it finds each body
// with: the bodies absorbed before it are gone, and those whose turns absorbed others weigh
// what they came to. A turn's velocity then depends on nothing that another turn does at the
// same time: turns run side by side, each adding its pulls in B's order, in float, as the
// straightforward code does, and the kernel gives each pull's bits (pairs/pairlanes.h). A turn
// that absorbs a body whose turn came before takes that body's velocity from its turn, waiting
// for it where it is not given yet: turns are handed out in order, so that one is under way.

#include "pairs/pairpass.h"

#include <algorithm>
#include <new>
#include <thread>

namespace {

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

// Bodies per task in the search for the pairs that may touch.
constexpr int SearchGrain = 1024;

// A, with this velocity in its turn, absorbs B, with that one.
void Absorb(PAIRBODY& a, VECTOR2& velocity, const PAIRBODY& b, VECTOR2 bVelocity)
{
    const BODY merged = Merge({a.x, a.y, velocity.x, velocity.y, a.mass},
                              {b.x, b.y, bVelocity.x, bVelocity.y, b.mass});
    velocity = {merged.vx, merged.vy};
    a.mass = merged.mass;
    a.root = FourthRoot(merged.mass);
}

// The change that a turn finds at the first place from `from` on that the merges of the turns
// before it have changed, or none; `next` goes past the changes before that place, and past
// those of later turns.
const BODYCHANGE* NextChange(const std::vector<BODYCHANGE>& changes, std::size_t& next, int from,
                             int turn)
{
    while (next < changes.size() && (changes[next].index < from || changes[next].turn >= turn))
        ++next;
    if (next == changes.size()) return nullptr;
    // Of the changes at one place, the latest before the turn holds.
    const BODYCHANGE* latest = &changes[next];
    for (std::size_t k = next + 1; k < changes.size() && changes[k].index == latest->index; ++k)
        if (changes[k].turn < turn) latest = &changes[k];
    return latest;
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

void PAIRBODIES::Keep(int to, int from, const PAIRBODY& body, VECTOR2 newVelocity)
{
    x[to] = x[from];
    y[to] = y[from];
    mass[to] = body.mass;
    root[to] = body.root;
    velocity[to] = newVelocity;
    origin[to] = origin[from];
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

// Systems too small for two tasks, and those whose merges are not worth finding first (bodies
// crowded on a few points, or no memory for it), run turn after turn on this thread.
void PAIRPASS::Run(PAIRBODIES& bodies)
{
    const double pairs = static_cast<double>(bodies.Count()) * (bodies.Count() - 1);
    if (workers.GetThreads() > 1 && pairs >= 2.0 * pairsPerTask && Planned(bodies)) return;
    for (int i = 0; i < bodies.Count(); ++i) Turn(bodies, i);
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
void PAIRPASS::Turn(PAIRBODIES& bodies, int& i)
{
    for (int j = 0;;) {
        VECTOR2 velocity = bodies.GetVelocity(i);
        long long fell = 0;
        j = pull(bodies.Arrays(), BodyAt(bodies.Arrays(), i), i, j, bodies.Count(), velocity, fell);
        bodies.SetVelocity(i, velocity);
        fallbacks += fell;
        if (j == bodies.Count()) return;
        i = bodies.Absorb(i, j);
    }
}

// The merges first, then the states of the bodies through them, then every turn side by side;
// the bodies change only once all is known. False, with the bodies as they were, where the merges
// are not found first.
bool PAIRPASS::Planned(PAIRBODIES& bodies)
{
    const int count = bodies.Count();
    try {
        if (!plan.Make(bodies.Arrays(), count, workers, SearchGrain)) return false;
        states.Choose(bodies.Arrays(), count, plan);
        Prepare(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    workers.Run(states.Count(), 1, [&](int first, int last) {
        for (int state = first; state < last; ++state) states.Fill(state, plan);
    });
    workers.Run(count, Grain(count - 1), [&](int first, int last) {
        long long fell = 0;
        for (int body = first; body < last; ++body) {
            if (plan.AbsorberOf(body) < body) continue;
            velocities[body] = TurnOf(bodies, body, fell);
            given[body].store(pass, std::memory_order_release);
        }
        fallbacks += fell;
    });
    KeepSurvivors(bodies);
    return true;
}

// Room for every turn's velocity, and a new number for this pass, by which a turn tells whether
// another's velocity has been given in it.
void PAIRPASS::Prepare(int count)
{
    if (velocities.size() < static_cast<std::size_t>(count)) velocities.resize(count);
    if (givenSize < count || ++pass == 0) {
        const int size = std::max(count, 2 * givenSize);
        given.reset(new std::atomic<unsigned>[size]());
        givenSize = size;
        pass = 1;
    }
}

// A turn on the values its state gives, and on the changes that the merges of the turns before
// it have made since; it merges as the straightforward turn does.
VECTOR2 PAIRPASS::TurnOf(const PAIRBODIES& bodies, int body, long long& fell) const
{
    const PASSSTATE& state = states.Of(body);
    const PAIRARRAYS& arrays = state.Arrays();
    const int self = state.IndexOf(body);
    PAIRBODY a = BodyAt(arrays, self);
    VECTOR2 velocity = bodies.GetVelocity(body);
    std::size_t next = 0;
    for (int j = 0;;) {
        const BODYCHANGE* change = NextChange(state.Changes(), next, j, body);
        const int until = change ? change->index : state.Count();
        j = pull(arrays, a, self, j, until, velocity, fell);
        if (j < until) {
            Absorb(a, velocity, BodyAt(arrays, j), VelocityAt(bodies, state.Origin(j), body));
            ++j;
            continue;
        }
        if (!change) return velocity;
        if (!change->absorbed) {
            const PAIRBODY b{arrays.x[until], arrays.y[until], change->mass, change->root};
            if (Interact(a, b, velocity))
                Absorb(a, velocity, b, VelocityAt(bodies, state.Origin(until), body));
        }
        j = until + 1;
    }
}

// The velocity that a body has in the turn that absorbs it: its own from before the pass, or,
// where its turn came first, the one that turn gives it.
VECTOR2 PAIRPASS::VelocityAt(const PAIRBODIES& bodies, int body, int turn) const
{
    if (body > turn) return bodies.GetVelocity(body);
    while (given[body].load(std::memory_order_acquire) != pass) std::this_thread::yield();
    return velocities[body];
}

// The bodies that no turn absorbed, in their order, with the masses and velocities of their turns.
void PAIRPASS::KeepSurvivors(PAIRBODIES& bodies) const
{
    const int count = bodies.Count();
    if (plan.AbsorbingTurns() == 0) {
        for (int body = 0; body < count; ++body) bodies.SetVelocity(body, velocities[body]);
        return;
    }
    int kept = 0;
    for (int body = 0; body < count; ++body)
        if (plan.AbsorberOf(body) == MERGEPLAN::Never)
            bodies.Keep(kept++, body, plan.After(bodies.Arrays(), body), velocities[body]);
    bodies.Reset(kept);
}

// How many bodies make one task when each costs this many pair evaluations.
int PAIRPASS::Grain(int pairsPerBody) const
{
    return std::max(1, pairsPerTask / std::max(1, pairsPerBody));
}
