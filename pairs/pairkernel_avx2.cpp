// The vector kernel: four pairs at a time in AVX2. This source alone is compiled for AVX2, and
// the kernel is called only where the processor has it; so nothing here may be shared with other
// sources (everything but the entry has internal linkage, and it uses no inline function of the
// standard library), or the linker could hand AVX2 code to a processor without it. The test
// symbols_drovna_pairs_avx2 (tests/pairs/symbols.sh) holds the object to that.

#include "pairs/avxlanes.h"
#include "pairs/pairlanes.h"

int PullVector(const PAIRARRAYS& bodies, const PAIRBODY& a, int self, int begin, int end,
               VECTOR2& velocity, long long& fallbacks)
{
    return PullRangeOf<AvxLanes>(bodies, a, self, begin, end, velocity, fallbacks);
}
