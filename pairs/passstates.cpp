#include "pairs/passstates.h"

#include <algorithm>
#include <cstddef>

namespace {

// A state takes whole the values that this many changes leave, as a rule: more changes cut a
// turn into more ranges, more states take more memory and filling.
constexpr int ChangesPerState = 8;
// Unless the states of so many changes would take more memory than this.
constexpr double StateMemory = 64.0 * 1024 * 1024;
constexpr double BytesPerBody = 3 * sizeof(float) + sizeof(double) + sizeof(int);

// Room for `count` values at least; what a state leaves of it from one pass to the next is
// written over.
template <typename Value>
void Fit(std::vector<Value>& values, int count)
{
    if (values.size() < static_cast<std::size_t>(count)) values.resize(count);
}

int Absorbed(const MERGEPLAN& plan, int turn)
{
    return static_cast<int>(plan.AbsorbedEnd(turn) - plan.AbsorbedBegin(turn));
}

}  // namespace

int PASSSTATE::IndexOf(int body) const
{
    if (origin.empty()) return body;
    return static_cast<int>(std::lower_bound(origin.begin(), origin.begin() + count, body) -
                            origin.begin());
}

// A new state begins where the changes of the turns since the last one would pass the limit: a
// turn's own changes, and the turns without merges until the next one, never do.
void PASSSTATES::Choose(const PAIRARRAYS& arrays, int count, const MERGEPLAN& plan)
{
    start = arrays;
    bodies = count;
    const int turns = plan.AbsorbingTurns();
    const int total = turns + static_cast<int>(plan.AbsorbedBegin(turns) - plan.AbsorbedBegin(0));
    const double fit = total * (count * BytesPerBody) / StateMemory;
    const int most = std::max(ChangesPerState, static_cast<int>(std::min(fit, 1e9)));
    absorbingStart.assign(1, 0);
    for (int turn = 0, changes = 0; turn < turns; ++turn) {
        const int made = 1 + Absorbed(plan, turn);
        if (changes > 0 && changes + made > most) {
            absorbingStart.push_back(turn);
            changes = 0;
        }
        changes += made;
    }
    absorbingStart.push_back(turns);
    used = static_cast<int>(absorbingStart.size()) - 1;
    if (static_cast<int>(states.size()) < used) states.resize(used);
    for (int index = 0; index < used; ++index) {
        PASSSTATE& state = states[index];
        const int from = absorbingStart[index], to = absorbingStart[index + 1];
        state.first = index == 0 ? 0 : plan.AbsorbingTurn(from - 1) + 1;
        state.count = count - static_cast<int>(plan.AbsorbedBegin(from) - plan.AbsorbedBegin(0));
        int changes = 0;
        for (int turn = from; turn < to; ++turn) changes += 1 + Absorbed(plan, turn);
        state.changes.resize(changes);
        if (index == 0) {
            state.origin.clear();
            state.arrays = start;
            continue;
        }
        Fit(state.x, state.count + ArrayPadding);
        Fit(state.y, state.count + ArrayPadding);
        Fit(state.mass, state.count + ArrayPadding);
        Fit(state.root, state.count + ArrayPadding);
        Fit(state.origin, state.count);
        state.arrays = {state.x.data(), state.y.data(), state.mass.data(), state.root.data()};
    }
}

int PASSSTATES::Count() const
{
    return used;
}

// The bodies that no turn before the state's first has absorbed, with the masses of their own
// turns for those whose turns came; then the changes, by place and, at one place, by turn.
void PASSSTATES::Fill(int index, const MERGEPLAN& plan)
{
    PASSSTATE& state = states[index];
    if (index > 0) {
        int k = 0;
        for (int body = 0; body < bodies; ++body) {
            if (plan.AbsorberOf(body) < state.first) continue;
            const PAIRBODY values =
                body < state.first ? plan.After(start, body) : BodyAt(start, body);
            state.x[k] = values.x;
            state.y[k] = values.y;
            state.mass[k] = values.mass;
            state.root[k] = values.root;
            state.origin[k] = body;
            ++k;
        }
        for (; k < state.count + ArrayPadding; ++k) {
            state.x[k] = state.y[k] = state.mass[k] = 0;
            state.root[k] = 0;
        }
    }
    int c = 0;
    for (int turn = absorbingStart[index]; turn < absorbingStart[index + 1]; ++turn) {
        const int survivor = plan.AbsorbingTurn(turn);
        const PAIRBODY after = plan.After(start, survivor);
        state.changes[c++] = {state.IndexOf(survivor), survivor, false, after.mass, after.root};
        for (const int* body = plan.AbsorbedBegin(turn); body != plan.AbsorbedEnd(turn); ++body)
            state.changes[c++] = {state.IndexOf(*body), survivor, true, 0, 0};
    }
    std::sort(state.changes.begin(), state.changes.end(),
              [](const BODYCHANGE& a, const BODYCHANGE& b) {
                  return a.index != b.index ? a.index < b.index : a.turn < b.turn;
              });
}

const PASSSTATE& PASSSTATES::Of(int turn) const
{
    const auto after =
        std::upper_bound(states.begin(), states.begin() + used, turn,
                         [](int value, const PASSSTATE& state) { return value < state.first; });
    return *(after - 1);
}
