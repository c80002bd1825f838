#ifndef PASSSTATES_H
#define PASSSTATES_H

#include <vector>

#include "pairs/mergeplan.h"
#include "pairs/pair.h"

// What a merge changes for the turns after it: a body absorbed, or the survivor's new mass.
struct BODYCHANGE {
    // The body's place in the state's arrays, and the turn whose merges make the change.
    int index;
    int turn;
    bool absorbed;
    float mass;
    double root;
};

// The bodies' values at one point of a pair pass, as the turns from `first` on find them until
// the next state: whole, as they are before turn `first`, and the changes of the merges from
// there on. A turn takes the values whole where no change of a turn before it says otherwise.
class PASSSTATE {
public:
    int First() const;
    int Count() const;
    const PAIRARRAYS& Arrays() const;
    // The body's place in the arrays, by its index before the pass, and the other way round.
    int IndexOf(int body) const;
    int Origin(int index) const;
    const std::vector<BODYCHANGE>& Changes() const;

private:
    friend class PASSSTATES;
    int first = 0;
    int count = 0;
    PAIRARRAYS arrays{};
    // The state's own arrays, but for the first state, which is the pass's own.
    std::vector<float> x, y, mass;
    std::vector<double> root;
    std::vector<int> origin;
    std::vector<BODYCHANGE> changes;
};

// The states of a pass: each after a few merges' changes, so that a turn looks at no more than a
// few changes beside the values it takes whole.
class PASSSTATES {
public:
    // Chooses the states for the plan of a pass over the first `count` bodies of `start`; they
    // hold nothing yet. Allocates.
    void Choose(const PAIRARRAYS& start, int count, const MERGEPLAN& plan);
    int Count() const;
    // Fills the state's values and changes; states can be filled side by side. Allocates nothing.
    void Fill(int state, const MERGEPLAN& plan);
    // The state that the turn starts from.
    const PASSSTATE& Of(int turn) const;

private:
    std::vector<PASSSTATE> states;
    int used = 0;
    PAIRARRAYS start{};
    int bodies = 0;
    // The absorbing turns of each state, by their order in the plan.
    std::vector<int> absorbingStart;
};

inline int PASSSTATE::First() const
{
    return first;
}

inline int PASSSTATE::Count() const
{
    return count;
}

inline const PAIRARRAYS& PASSSTATE::Arrays() const
{
    return arrays;
}

inline int PASSSTATE::Origin(int index) const
{
    return origin.empty() ? index : origin[index];
}

inline const std::vector<BODYCHANGE>& PASSSTATE::Changes() const
{
    return changes;
}

#endif
