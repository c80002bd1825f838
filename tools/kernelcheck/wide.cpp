// The eight-lane kernel's inner values (measure.h): this source alone is compiled for AVX-512.

#include "sim/avx512lanes.h"
#include "measure.h"

void MeasureWide(const Pair& pair, Tally& tally)
{
    Measure<Avx512Lanes>(pair, tally);
}
