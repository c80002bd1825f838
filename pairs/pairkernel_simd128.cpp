// The simd128 kernel: two pairs at a time in WebAssembly's SIMD, compiled for it alone.

#include "pairs/pairlanes.h"
#include "pairs/simd128lanes.h"

int PullSimd128(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
                VECTOR2& velocity, long long& fallbacks)
{
    return PullRangeOf<Simd128Lanes>(bodies, a, self, begin, end, velocity, fallbacks);
}
