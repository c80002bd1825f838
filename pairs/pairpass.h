#ifndef PAIRPASS_H
#define PAIRPASS_H

#include <atomic>
#include <memory>
#include <vector>

#include "pairs/mergeplan.h"
#include "pairs/pair.h"
#include "pairs/pairkernel.h"
#include "pairs/passstates.h"
#include "pairs/threadpool.h"
#include "pairs/vector2.h"

// The bodies of one pair pass, one array per quantity, in the system's order, and the index in
// the system that each came from: all that the pass reads and writes, kept through its merges.
// The arrays that the kernels read reach Padding entries past the last body, so that a kernel can
// read whole groups of bodies.
class PAIRBODIES {
public:
    static constexpr int Padding = ArrayPadding;

    // Room for `count` bodies, to be given by Set, each at the index it has in the system; the
    // bodies there before keep their values.
    void Reset(int count);
    // Memory for `count` bodies, so that a Reset for as many allocates nothing.
    void Reserve(int count);
    void Set(int index, const BODY& body);

    int Count() const;
    PAIRARRAYS Arrays() const;
    BODY Get(int index) const;
    // Where the body at this index came from: its index when the bodies were set.
    int Origin(int index) const;
    VECTOR2 GetVelocity(int index) const;
    void SetVelocity(int index, VECTOR2 velocity);

    // The body at `survivor` absorbs the one at `absorbed`, which leaves; the bodies after it move
    // up one place. Returns the survivor's index after the move.
    int Absorb(int survivor, int absorbed);
    // The body at `from` moves to `to`, no later place, with these mass and root and this
    // velocity; then a Reset leaves the first bodies.
    void Keep(int to, int from, const PAIRBODY& body, VECTOR2 velocity);

private:
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> mass;
    std::vector<double> root;
    std::vector<VECTOR2> velocity;
    std::vector<int> origin;
    int count = 0;
};

// The body system hands every body in and out in every step, and small systems step many times a
// frame.
inline void PAIRBODIES::Set(int index, const BODY& body)
{
    x[index] = body.x;
    y[index] = body.y;
    mass[index] = body.mass;
    root[index] = FourthRoot(body.mass);
    velocity[index] = {body.vx, body.vy};
    origin[index] = index;
}

inline int PAIRBODIES::Count() const
{
    return count;
}

inline BODY PAIRBODIES::Get(int index) const
{
    return {x[index], y[index], velocity[index].x, velocity[index].y, mass[index]};
}

inline int PAIRBODIES::Origin(int index) const
{
    return origin[index];
}

inline VECTOR2 PAIRBODIES::GetVelocity(int index) const
{
    return velocity[index];
}

inline void PAIRBODIES::SetVelocity(int index, VECTOR2 to)
{
    velocity[index] = to;
}

// The first pass of a step: in every body's turn, in array order, each other body pulls it or,
// touching it, is absorbed by it (pairs/pair.h). Works on the bodies' values alone; where they come
// from and how they move is the body system's.
class PAIRPASS {
public:
    // The straightforward pass: every turn in array order on the calling thread, every pair
    // evaluated with libm and the fourth roots of the masses taken anew for each.
    static void Reference(PAIRBODIES& bodies);

    // The same pass with the reference's bits, the pulls evaluated by the kernel: on several
    // threads, with the pass's merges found first, or on the calling thread.
    void Run(PAIRBODIES& bodies);

    // How many threads the pass may use, the calling one included, and how many pair
    // evaluations one thread takes on at a time at least: a system too small for two such tasks
    // runs on the calling thread alone.
    void SetParallelism(int threads, int pairsPerTask = DefaultPairsPerTask);
    static constexpr int DefaultPairsPerTask = 8192;
    // A kernel this processor runs; false, and the kernel unchanged, for one it does not.
    bool SetKernel(PAIRKERNEL kernel);
    PAIRKERNEL GetKernel() const;
    // The pairs so far whose result the kernel left to the straightforward evaluation.
    long long Fallbacks() const;

private:
    void Turn(PAIRBODIES& bodies, int& i);
    bool Planned(PAIRBODIES& bodies);
    void Prepare(int count);
    VECTOR2 TurnOf(const PAIRBODIES& bodies, int body, long long& fell) const;
    VECTOR2 VelocityAt(const PAIRBODIES& bodies, int body, int turn) const;
    void KeepSurvivors(PAIRBODIES& bodies) const;
    int Grain(int pairsPerBody) const;

    THREADPOOL workers;
    int pairsPerTask = DefaultPairsPerTask;
    PAIRKERNEL kernel = BestKernel();
    PULLRANGE pull = PullRange(kernel);
    // The pass's merges, the bodies' values through them, each turn's velocity and the number of
    // the planned pass that last gave it.
    MERGEPLAN plan;
    PASSSTATES states;
    std::vector<VECTOR2> velocities;
    std::unique_ptr<std::atomic<unsigned>[]> given;
    int givenSize = 0;
    unsigned pass = 0;
    std::atomic<long long> fallbacks{0};
};

#endif
