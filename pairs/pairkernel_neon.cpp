// The neon kernel: two pairs at a time in the Advanced SIMD of arm64, which every arm64
// processor has; the program as a whole is built for it too.

#include "pairs/neonlanes.h"
#include "pairs/pairlanes.h"

int PullNeon(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
             VECTOR2& velocity, long long& fallbacks)
{
    return PullRangeOf<NeonLanes>(bodies, a, self, begin, end, velocity, fallbacks);
}
