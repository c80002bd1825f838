// The wide kernel: eight pairs at a time in AVX-512. This source alone is compiled for AVX-512,
// and the kernel is called only where the processor has it; the same rules hold as for the vector
// kernel's source (pairs/pairkernel_avx2.cpp).

#include "pairs/avx512lanes.h"
#include "pairs/pairlanes.h"

int PullWide(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
             VECTOR2& velocity, long long& fallbacks)
{
    return PullRangeOf<Avx512Lanes>(bodies, a, self, begin, end, velocity, fallbacks);
}
