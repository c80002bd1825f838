#ifndef SSESUM_H
#define SSESUM_H

// The velocity the vector kernels add a turn's pulls to (pairs/pairlanes.h), one pull after the
// other in B's order: x and y in the two low lanes of an SSE register, added side by side, which
// rounds each to float as the straightforward code does. Only for sources compiled for a vector
// kernel's instruction set.

#include <immintrin.h>

#include "pairs/vector2.h"

namespace {

struct SseSum {
    using Sum = __m128;
    static Sum StartSum(const VECTOR2& v) { return _mm_setr_ps(v.x, v.y, 0, 0); }
    static VECTOR2 EndSum(Sum sum)
    {
        float lanes[4];
        _mm_storeu_ps(lanes, sum);
        return {lanes[0], lanes[1]};
    }
    // Adds `count` pulls, x and y after each other.
    static void AddPairs(Sum& sum, const float* pairs, int count)
    {
        for (int k = 0; k < count; ++k)
            sum = _mm_add_ps(
                sum, _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(pairs + 2 * k)));
    }
};

}  // namespace

#endif
