#ifndef PAIRKERNEL_H
#define PAIRKERNEL_H

#include "pairs/pair.h"
#include "pairs/vector2.h"

// How the pulls are evaluated: every kernel gives the straightforward evaluation's bits. The
// scalar kernel runs on every processor; on x86-64 the vector kernel takes four pairs at a time
// with AVX2, the wide one eight with AVX-512; on arm64 the neon kernel takes two with Advanced
// SIMD; in WebAssembly the simd128 kernel takes two with its SIMD.
enum class PAIRKERNEL { Scalar, Vector, Wide, Neon, Simd128 };

// Every kernel of every build, for their names.
constexpr PAIRKERNEL AllKernels[] = {PAIRKERNEL::Scalar, PAIRKERNEL::Vector, PAIRKERNEL::Wide,
                                     PAIRKERNEL::Neon, PAIRKERNEL::Simd128};

// The kernels of this build's processors, the slower before the faster.
#if defined(__x86_64__)
constexpr PAIRKERNEL Kernels[] = {PAIRKERNEL::Scalar, PAIRKERNEL::Vector, PAIRKERNEL::Wide};
#elif defined(__aarch64__)
constexpr PAIRKERNEL Kernels[] = {PAIRKERNEL::Scalar, PAIRKERNEL::Neon};
#elif defined(__wasm__)
constexpr PAIRKERNEL Kernels[] = {PAIRKERNEL::Scalar, PAIRKERNEL::Simd128};
#else
constexpr PAIRKERNEL Kernels[] = {PAIRKERNEL::Scalar};
#endif

// Adds to `velocity` the pulls on body A, `a`, of the bodies from `begin` to `end` but the one at
// `self` (A's own place in the arrays, if it has one there), in their order, each divided by A's
// mass; stops at the first of them that touches A and returns its index, or `end` when none does.
// Adds to `fallbacks` the pairs whose result the straightforward evaluation gave. A is passed
// apart from the arrays, which hold its values from before its turn, so that a turn can go on
// after A has grown by a merge.
using PULLRANGE = int (*)(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
                          VECTOR2& velocity, long long& fallbacks);

// The same pulls by the straightforward evaluation, pair after pair: what every kernel gives.
// Counts no fallbacks.
int ReferencePullRange(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
                       VECTOR2& velocity, long long& fallbacks);

bool Supported(PAIRKERNEL kernel);
// "scalar", "vector", "wide", "neon" or "simd128".
const char* NameOf(PAIRKERNEL kernel);
// What the kernel needs of the processor beyond what every processor of its kind has, such as
// "AVX2 and FMA"; empty for the scalar kernel.
const char* RequirementOf(PAIRKERNEL kernel);
// The fastest kernel this processor runs.
PAIRKERNEL BestKernel();
PULLRANGE PullRange(PAIRKERNEL kernel);

#endif
