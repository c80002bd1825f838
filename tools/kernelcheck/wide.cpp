// The eight-lane kernel's inner values (measure.h): this source alone is compiled for AVX-512.

#include "pairs/avx512lanes.h"
#include "measure.h"

KernelValues MeasureWide(const Pair& pair)
{
    return Measure<Avx512Lanes>(pair);
}
