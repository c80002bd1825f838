#ifndef BENCH_FLOORS_H
#define BENCH_FLOORS_H

#include "pairs/pairkernel.h"

// What keeps a kernel's time per pair above a bound on this processor, whatever the rest of its
// steps cost: its square roots and divisions, which wait for one divider, and the additions into
// a turn's velocity, each of which waits for the one before.
struct FLOORS {
    // Nanoseconds per pair: the kernel's square root and divisions with nothing else to do.
    double divisions;
    // Nanoseconds per pair: one float addition after the other, as one turn adds its pulls.
    double additions;
};

// For a kernel this processor runs.
FLOORS FloorsOf(PAIRKERNEL kernel);

#endif
