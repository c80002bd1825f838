#include "pairs/pairkernel.h"

#include "pairs/pair.h"
#include "pairs/pairlanes.h"
#include "pairs/scalarlanes.h"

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
    for (int j = begin; j < end; ++j)
        if (j != self &&
            Interact(a, {bodies.x[j], bodies.y[j], bodies.mass[j], bodies.root[j]}, velocity))
            return j;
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

const char* RequirementOf(PAIRKERNEL kernel)
{
    switch (kernel) {
        case PAIRKERNEL::Scalar:
            return "";
        case PAIRKERNEL::Vector:
            return "AVX2 and FMA";
        case PAIRKERNEL::Wide:
            return "AVX-512 (F, VL and DQ)";
    }
    return "";
}

PAIRKERNEL BestKernel()
{
    PAIRKERNEL best = PAIRKERNEL::Scalar;
    for (const PAIRKERNEL kernel : Kernels)
        if (Supported(kernel)) best = kernel;
    return best;
}

PULLRANGE PullRange(PAIRKERNEL kernel)
{
#ifdef DROVNA_VECTOR_KERNEL
    if (kernel == PAIRKERNEL::Vector) return PullVector;
    if (kernel == PAIRKERNEL::Wide) return PullWide;
#endif
    return PullScalar;
}
