/*
 * Chooses among the pair kernels at run time: which ones this processor can run, which of those is
 * preferred, and the function that carries one out. The scalar kernel and the pair-by-pair
 * reference are defined here, while the vector ones are only declared, so that their instruction
 * sets stay in their own sources. A caller settles on a kernel through Supported or BestKernel
 * first and then gets its function from PullRange, which does not ask the processor again.
 */
#include "pairs/pairkernel.h"

#include "pairs/pair.h"
#include "pairs/pairlanes.h"
#include "pairs/scalarlanes.h"

#if defined(__aarch64__)
#include <sys/auxv.h>
#endif

namespace {

int PullScalar(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
               VECTOR2& velocity, long long& fallbacks)
{
    return PullRangeOf<ScalarLanes>(bodies, a, self, begin, end, velocity, fallbacks);
}

}  // namespace

int ReferencePullRange(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
                       VECTOR2& velocity, long long&)
{
    // Pulls go in one by one, so those before a touching body stay in the velocity. With begin 0,
    // end 4, self 1 and body 2 touching, body 0 pulls, 1 is skipped, 2 is returned and 3 is never
    // read.
    for (int j = begin; j < end; ++j)
        if (j != self && Interact(a, BodyAt(bodies, j), velocity)) return j;
    return end;
}

// Each in a source of its own: pairs/pairkernel_avx2.cpp, pairs/pairkernel_avx512.cpp,
// pairs/pairkernel_neon.cpp and pairs/pairkernel_simd128.cpp.
#if defined(__x86_64__)
int PullVector(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
               VECTOR2& velocity, long long& fallbacks);
int PullWide(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
             VECTOR2& velocity, long long& fallbacks);
#elif defined(__aarch64__)
int PullNeon(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
             VECTOR2& velocity, long long& fallbacks);
#elif defined(__wasm__)
int PullSimd128(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
                VECTOR2& velocity, long long& fallbacks);
#endif

// Kernels of other builds have no case here and fall to the default, so any enumerator may be
// asked about.
bool Supported(PAIRKERNEL kernel)
{
    switch (kernel) {
        case PAIRKERNEL::Scalar:
            return true;
#if defined(__x86_64__)
        case PAIRKERNEL::Vector:
            // Fills in the processor data that the queries below read, which matters if this runs
            // before the program's constructors have.
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case PAIRKERNEL::Wide:
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                   __builtin_cpu_supports("avx512dq");
#elif defined(__aarch64__)
        // Every arm64 processor that Linux runs on has it, but it is the processor's to say.
        case PAIRKERNEL::Neon:
            return (getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0;
#elif defined(__wasm__)
        // A WebAssembly module with SIMD in it runs only where the engine has SIMD: there is no
        // asking at run time, and an engine without it does not start the program at all.
        case PAIRKERNEL::Simd128:
            return true;
#endif
        default:
            return false;
    }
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
        case PAIRKERNEL::Neon:
            return "neon";
        case PAIRKERNEL::Simd128:
            return "simd128";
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
        case PAIRKERNEL::Neon:
            return "the Advanced SIMD of arm64";
        case PAIRKERNEL::Simd128:
            return "WebAssembly's SIMD";
    }
    return "";
}

PAIRKERNEL BestKernel()
{
    PAIRKERNEL best = PAIRKERNEL::Scalar;
    // The last supported kernel wins, so this relies on the order of Kernels: with AVX2 and FMA
    // but no AVX-512, Vector replaces Scalar and Wide leaves it standing.
    for (const PAIRKERNEL kernel : Kernels)
        if (Supported(kernel)) best = kernel;
    return best;
}

PULLRANGE PullRange(PAIRKERNEL kernel)
{
    switch (kernel) {
#if defined(__x86_64__)
        case PAIRKERNEL::Vector:
            return PullVector;
        case PAIRKERNEL::Wide:
            return PullWide;
#elif defined(__aarch64__)
        case PAIRKERNEL::Neon:
            return PullNeon;
#elif defined(__wasm__)
        case PAIRKERNEL::Simd128:
            return PullSimd128;
#endif
        // A kernel that this build lacks gets the scalar function, never a null pointer.
        default:
            return PullScalar;
    }
}
