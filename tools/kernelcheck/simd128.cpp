// The two-lane kernel's inner values (measure.h), in WebAssembly's SIMD.

#include "pairs/simd128lanes.h"
#include "measure.h"

KernelValues MeasureSimd128(const Pair& pair)
{
    return Measure<Simd128Lanes>(pair);
}
