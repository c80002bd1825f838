// The four-lane kernel's inner values (measure.h): this source alone is compiled for AVX2.

#include "pairs/avxlanes.h"
#include "measure.h"

KernelValues MeasureVector(const Pair& pair)
{
    return Measure<AvxLanes>(pair);
}
