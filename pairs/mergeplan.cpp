#include "pairs/mergeplan.h"

#include <algorithm>

namespace {

// The pairs that may touch, at most, for each body and in all: beyond them the bodies crowd on a
// few points, and the pass's own turns find the merges sooner.
constexpr std::size_t PairsPerBody = 16;
constexpr std::size_t MorePairs = 1024;

}  // namespace

// Every turn in order, each with its partners in B's order, as the pass meets them; a body
// absorbed before its turn has none. The law's test decides, on the masses of the moment.
bool MERGEPLAN::Make(const PAIRARRAYS& bodies, int count, THREADPOOL& threads, int grain)
{
    if (!contacts.Find(bodies, count, PairsPerBody * count + MorePairs, threads, grain))
        return false;
    absorber.assign(count, Never);
    mass.assign(bodies.mass, bodies.mass + count);
    root.assign(bodies.root, bodies.root + count);
    absorbing.clear();
    absorbed.clear();
    absorbedStart.clear();
    for (int a = 0; a < count; ++a) {
        if (absorber[a] != Never) continue;
        for (const int* b = contacts.PartnersBegin(a); b != contacts.PartnersEnd(a); ++b) {
            if (absorber[*b] != Never ||
                !Touching({bodies.x[a], bodies.y[a], mass[a], root[a]},
                          {bodies.x[*b], bodies.y[*b], mass[*b], root[*b]}))
                continue;
            if (absorbing.empty() || absorbing.back() != a) {
                absorbing.push_back(a);
                absorbedStart.push_back(static_cast<int>(absorbed.size()));
            }
            absorbed.push_back(*b);
            absorber[*b] = a;
            mass[a] = mass[a] + mass[*b];
            root[a] = FourthRoot(mass[a]);
        }
    }
    absorbedStart.push_back(static_cast<int>(absorbed.size()));
    return true;
}

PAIRBODY MERGEPLAN::After(const PAIRARRAYS& bodies, int body) const
{
    return {bodies.x[body], bodies.y[body], mass[body], root[body]};
}

int MERGEPLAN::AbsorbingTurns() const
{
    return static_cast<int>(absorbing.size());
}

int MERGEPLAN::AbsorbingTurn(int index) const
{
    return absorbing[index];
}

const int* MERGEPLAN::AbsorbedBegin(int index) const
{
    return absorbed.data() + absorbedStart[index];
}

const int* MERGEPLAN::AbsorbedEnd(int index) const
{
    return absorbed.data() + absorbedStart[index + 1];
}
