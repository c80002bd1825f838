/*
 * Lays the bodies out as one array per value and chooses the code that runs a turn's pulls over
 * them. Take fills the arrays, Merged keeps them in step with a merge, and Arrays hands their
 * pointers to the function that PullRange returns.
 */
#include "sim/pairkernel.h"

#include "sim/object.h"
#include "sim/pairlanes.h"
#include "sim/scalarlanes.h"

void PAIRBODIES::Take(const std::vector<OBJECT>& bodies)
{
    count = static_cast<int>(bodies.size());
    // The zeros past the last body let a kernel load a whole group there without leaving the
    // arrays.
    const std::size_t size = bodies.size() + Padding;
    x.assign(size, 0);
    y.assign(size, 0);
    mass.assign(size, 0);
    root.assign(size, 0);
    for (int i = 0; i < count; ++i) {
        bodies[i].GetPosition(x[i], y[i]);
        mass[i] = bodies[i].GetMass();
        root[i] = FourthRoot(mass[i]);
    }
}

// The survivor's index counts after the removal: if body 5 absorbs body 2, the caller passes 4.
// Each erase shortens its array by one, so the padding keeps its length.
void PAIRBODIES::Merged(int survivor, float grown, int removed)
{
    x.erase(x.begin() + removed);
    y.erase(y.begin() + removed);
    mass.erase(mass.begin() + removed);
    root.erase(root.begin() + removed);
    --count;
    mass[survivor] = grown;
    root[survivor] = FourthRoot(grown);
}

int PAIRBODIES::Count() const
{
    return count;
}

// The pointers hold until the next Take, which may reallocate.
PAIRARRAYS PAIRBODIES::Arrays() const
{
    return {x.data(), y.data(), mass.data(), root.data()};
}

namespace {

int PullScalar(const PAIRARRAYS& bodies, int self, int begin, int end, VECTOR2& velocity,
               long long& fallbacks)
{
    return PullRangeOf<ScalarLanes>(bodies, self, begin, end, velocity, fallbacks);
}

}  // namespace

int ReferencePullRange(const PAIRARRAYS& bodies, int self, int begin, int end, VECTOR2& velocity,
                       long long&)
{
    const PAIRBODY a{bodies.x[self], bodies.y[self], bodies.mass[self], bodies.root[self]};
    for (int j = begin; j < end; ++j) {
        if (j == self) continue;
        const PULL pull = Evaluate(a, {bodies.x[j], bodies.y[j], bodies.mass[j], bodies.root[j]});
        // The pulls of the bodies before j are already in the velocity, so the caller can merge j
        // and go on from there.
        if (pull.touching) return j;
        if (!pull.pulled) continue;
        velocity.x += pull.fx / a.mass;
        velocity.y += pull.fy / a.mass;
    }
    return end;
}

#ifdef DROVNA_VECTOR_KERNEL
int PullVector(const PAIRARRAYS& bodies, int self, int begin, int end, VECTOR2& velocity,
               long long& fallbacks);
int PullWide(const PAIRARRAYS& bodies, int self, int begin, int end, VECTOR2& velocity,
             long long& fallbacks);
#endif

bool Supported(PAIRKERNEL kernel)
{
    if (kernel == PAIRKERNEL::Scalar) return true;
#ifdef DROVNA_VECTOR_KERNEL
    __builtin_cpu_init();
    if (kernel == PAIRKERNEL::Vector)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq");
#else
    return false;
#endif
}

const char* NameOf(PAIRKERNEL kernel)
{
    switch (kernel) {
        case PAIRKERNEL::Scalar:
            return "scalar";
        case PAIRKERNEL::Vector:
            return "vector";
        case PAIRKERNEL::Wide:
            return "wide";
    }
    return "";
}

PAIRKERNEL BestKernel()
{
    PAIRKERNEL best = PAIRKERNEL::Scalar;
    // The last supported entry wins, so the order of Kernels is the ranking.
    for (const PAIRKERNEL kernel : Kernels)
        if (Supported(kernel)) best = kernel;
    return best;
}

// Support is not checked here: a kernel the processor lacks must be ruled out with Supported
// first. In a build without the vector kernels every choice gives the scalar one.
PULLRANGE PullRange(PAIRKERNEL kernel)
{
#ifdef DROVNA_VECTOR_KERNEL
    if (kernel == PAIRKERNEL::Vector) return PullVector;
    if (kernel == PAIRKERNEL::Wide) return PullWide;
#endif
    return PullScalar;
}
