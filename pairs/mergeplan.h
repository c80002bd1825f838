#ifndef MERGEPLAN_H
#define MERGEPLAN_H

#include <climits>
#include <vector>

#include "pairs/contacts.h"
#include "pairs/pair.h"

// The merges of one pair pass, known before any of its pulls. Positions stay fixed through the
// pass and only merges change masses, so whether A touches B in A's turn depends on the merges
// before it alone: the pass's contact tests can be made first, in the pass's order, on the pairs
// that may touch at all (pairs/contacts.h), and they give the pass's merges. Bodies are named by
// their indexes before the pass, and a turn by the body whose turn it is; turns come in the
// bodies' order.
class MERGEPLAN {
public:
    static constexpr int Never = INT_MAX;

    // The merges of a pass over the first `count` bodies. False, and no plan, when so many pairs
    // may touch that the merges are better found in the pass itself.
    // The search for those pairs is shared out among the threads in tasks of `grain` bodies.
    bool Make(const PAIRARRAYS& bodies, int count, THREADPOOL& threads, int grain);

    // The turn in which the body is absorbed, or Never.
    int AbsorberOf(int body) const;
    // The body as it is after its own turn: as before the pass, unless it absorbed others.
    PAIRBODY After(const PAIRARRAYS& bodies, int body) const;
    // The turns that absorb other bodies, in order, and the bodies each absorbs, in the order it
    // meets them.
    int AbsorbingTurns() const;
    int AbsorbingTurn(int index) const;
    const int* AbsorbedBegin(int index) const;
    const int* AbsorbedEnd(int index) const;

private:
    CONTACTS contacts;
    std::vector<int> absorber;
    std::vector<float> mass;
    std::vector<double> root;
    std::vector<int> absorbing;
    // The bodies that the absorbing turns absorb, one turn after another, and where each turn's
    // begin.
    std::vector<int> absorbed;
    std::vector<int> absorbedStart;
};

inline int MERGEPLAN::AbsorberOf(int body) const
{
    return absorber[body];
}

#endif
