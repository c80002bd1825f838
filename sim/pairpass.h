#ifndef PAIRPASS_H
#define PAIRPASS_H

#include <atomic>
#include <vector>

#include "sim/pairkernel.h"
#include "sim/threadpool.h"
#include "sim/vector2.h"

class OBJECT;

// The first pass of a step: in every body's turn, in array order, each other body pulls it or,
// touching it, is absorbed by it. Works on the bodies alone; their motion is the body system's.
class PAIRPASS {
public:
    // The straightforward pass: every turn in array order on the calling thread, every pair
    // evaluated with libm and the fourth roots of the masses taken anew for each.
    static void Reference(std::vector<OBJECT>& bodies);

    // The same pass with the reference's bits: turns shared out among threads where no merge can
    // reach them, and the pulls evaluated by the kernel.
    void Run(std::vector<OBJECT>& bodies);

    // How many threads the pass may use, the calling one included, and how many pair
    // evaluations one thread takes on at a time at least: a system too small for two such tasks
    // runs on the calling thread alone.
    void SetParallelism(int threads, int pairsPerTask = DefaultPairsPerTask);
    static constexpr int DefaultPairsPerTask = 2048;
    // A kernel this processor runs; false, and the kernel unchanged, for one it does not.
    bool SetKernel(PAIRKERNEL kernel);
    PAIRKERNEL GetKernel() const;
    // The pairs so far whose result the kernel left to the straightforward evaluation.
    long long Fallbacks() const;

private:
    void Turn(std::vector<OBJECT>& bodies, int& i);
    bool ApartTurn(int i, const std::atomic<int>& contact, VECTOR2& velocity,
                   long long& fell) const;
    int ApartTurns(std::vector<OBJECT>& bodies, int begin, int end);
    int Grain(int pairsPerBody) const;

    THREADPOOL workers;
    int pairsPerTask = DefaultPairsPerTask;
    PAIRKERNEL kernel = BestKernel();
    PULLRANGE pull = PullRange(kernel);
    PAIRBODIES bodies;
    std::vector<VECTOR2> velocities;
    std::atomic<long long> fallbacks{0};
};

#endif
