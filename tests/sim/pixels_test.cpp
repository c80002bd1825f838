/*
 * Runs two numeric conversions over tables of edge cases: one cuts a double to an int and clamps
 * it at int's limits, the other keeps an int's low 16 bits.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "sim/pixels.h"

namespace {

TEST(Pixels, TruncationTowardZeroIsDefinedForEveryValue)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 2147483647.9 still truncates into range, while 2147483648.0 is one past INT_MAX and has to
    // clamp.
    const struct {
        double value;
        int pixel;
    } cases[] = {
        {std::nan(""), 0},
        {inf, INT_MAX},
        {-inf, INT_MIN},
        {1e20, INT_MAX},
        {-1e20, INT_MIN},
        {1022.9f, 1022},
        {-0.4f, 0},
        {-1022.9, -1022},
        {-0.0, 0},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {FLT_MAX, INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncateToInt(c.value), c.pixel) << c.value;
}

TEST(Pixels, CutTo16BitsWrapsAsA16BitCast)
{
    // Values outside the range move by 65536: 70000 - 65536 = 4464, and -32769 + 65536 = 32767.
    const struct {
        int value;
        Sint16 cut;
    } cases[] = {
        {0, 0},   {32767, 32767},   {32768, -32768}, {65535, -1},   {65536, 0},   {70000, 4464},
        {-1, -1}, {-32768, -32768}, {-32769, 32767}, {INT_MAX, -1}, {INT_MIN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapToSint16(c.value), c.cut) << c.value;
}

}  // namespace
