#ifndef FLOATMODE_H
#define FLOATMODE_H

// Holds the processor in IEEE 754's own floating-point mode for the scope of one object: round to
// nearest, subnormal numbers kept, no exception trapped. That is the mode the step's arithmetic is
// written for and the one every thread starts in, unless a library loaded into the process has
// changed it: a library linked with -ffast-math (Debian 12's libSGE, for one) turns on
// flush-to-zero and denormals-are-zero for the whole process when it is loaded. The mode found
// comes back at the end of the scope. Each thread has its own mode, and a new thread starts in
// the mode of the one that starts it: the pair pass's workers are started within a step.

#if defined(__SSE2__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

class FLOATMODE {
public:
    FLOATMODE();
    ~FLOATMODE();
    FLOATMODE(const FLOATMODE&) = delete;
    FLOATMODE& operator=(const FLOATMODE&) = delete;

private:
#if defined(__SSE2__)
    // MXCSR: every exception masked, round to nearest, neither flush-to-zero nor
    // denormals-are-zero. The six low bits record exceptions that have happened and change
    // nothing.
    static constexpr unsigned Standard = 0x1f80;
    static constexpr unsigned Raised = 0x3f;
    unsigned found;
#else
    std::fenv_t found;
#endif
};

#if defined(__SSE2__)
// The mode is read on every step, small systems' too, and written only where it differs.
inline FLOATMODE::FLOATMODE() : found(_mm_getcsr())
{
    if ((found & ~Raised) != Standard) _mm_setcsr(Standard);
}

inline FLOATMODE::~FLOATMODE()
{
    if ((found & ~Raised) != Standard) _mm_setcsr(found);
}
#else
inline FLOATMODE::FLOATMODE()
{
    std::fegetenv(&found);
    std::fesetenv(FE_DFL_ENV);
}

inline FLOATMODE::~FLOATMODE()
{
    std::fesetenv(&found);
}
#endif

#endif
