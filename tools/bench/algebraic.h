#ifndef BENCH_ALGEBRAIC_H
#define BENCH_ALGEBRAIC_H

#include <vector>

#include "scenario.h"
#include "pairs/threadpool.h"

// The gravity step as programs that pull by dx / r^3 take it: no bearing, no sine or cosine, sums
// in any order, no contact and no merge. Its bodies are not the sandbox's; it is here to compare
// speeds with.
class ALGEBRAIC {
public:
    explicit ALGEBRAIC(const std::vector<BODY>& bodies);
    void Step(THREADPOOL& threads);
    std::vector<BODY> Bodies() const;

private:
    std::vector<float> x, y, vx, vy, mass;
};

#endif
