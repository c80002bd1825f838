// The two-lane kernel's inner values (measure.h), in arm64's Advanced SIMD.

#include "pairs/neonlanes.h"
#include "measure.h"

KernelValues MeasureNeon(const Pair& pair)
{
    return Measure<NeonLanes>(pair);
}
