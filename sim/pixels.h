#ifndef PIXELS_H
#define PIXELS_H

#include <SDL/SDL_stdinc.h>

#include <cmath>
#include <limits>

// Conversions of screen coordinates to whole pixels, defined for every input: a plain cast of a
// float that does not fit its integer type is undefined behaviour.

// Truncation toward zero; values beyond int's range give its nearest end, and NaN gives 0.
inline int TruncateToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return std::numeric_limits<int>::max();
    if (value <= -2147483649.0) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The low 16 bits as a signed value: what a cast of an int to a 16-bit integer gives.
inline Sint16 WrapToSint16(int value)
{
    const int low = static_cast<int>(static_cast<unsigned>(value) & 0xFFFFu);
    return static_cast<Sint16>(low >= 0x8000 ? low - 0x10000 : low);
}

#endif
