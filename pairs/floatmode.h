#ifndef FLOATMODE_H
#define FLOATMODE_H

// Holds the processor in IEEE 754's own floating-point mode for the scope of one object: round to
// nearest, subnormal numbers kept, no exception trapped. That is the mode the step's arithmetic is
// written for and the one every thread starts in, unless a library loaded into the process has
// changed it: a library linked with -ffast-math (Debian 12's libSGE on amd64, libSGE on arm64)
// turns on flush-to-zero (and on x86 denormals-are-zero) for the whole process when it is loaded.
// The mode found comes back at the end of the scope. Each thread has its own mode, and a new
// thread starts in the mode of the one that starts it: the pair pass's workers are started within
// a step.
//
// Where the processor has one control register for the mode (MXCSR on x86 with SSE2, FPCR on
// AArch64, FPSCR on 32-bit ARM with VFP), the register is read on every step, small systems'
// too, and written only where it differs; elsewhere <cfenv> sets the default environment.

#if defined(__SSE2__)
#include <xmmintrin.h>
#define DROVNA_FLOAT_CONTROL 1
#elif defined(__aarch64__) || (defined(__arm__) && defined(__VFP_FP__) && !defined(__SOFTFP__))
#include <cstdint>
#define DROVNA_FLOAT_CONTROL 1
#else
#include <cfenv>
#endif

#if defined(DROVNA_FLOAT_CONTROL)
#if defined(__SSE2__)
// MXCSR: every exception masked, round to nearest, neither flush-to-zero nor
// denormals-are-zero. The six low bits record exceptions that have happened and change nothing.
using FLOATCONTROL = unsigned;
constexpr FLOATCONTROL StandardFloatControl = 0x1f80;
constexpr FLOATCONTROL FloatStatusBits = 0x3f;
// What a library linked with -ffast-math sets when it is loaded: flush-to-zero and
// denormals-are-zero as well.
constexpr FLOATCONTROL FlushingFloatControl = 0x9fc0;

inline FLOATCONTROL ReadFloatControl()
{
    return _mm_getcsr();
}

inline void WriteFloatControl(FLOATCONTROL control)
{
    _mm_setcsr(control);
}
#elif defined(__aarch64__)
// FPCR: no trap enabled, round to nearest, no flush-to-zero, no default NaN. What happened is
// recorded in FPSR, not here.
using FLOATCONTROL = std::uint64_t;
constexpr FLOATCONTROL StandardFloatControl = 0;
constexpr FLOATCONTROL FloatStatusBits = 0;
// What a library linked with -ffast-math sets when it is loaded: flush-to-zero.
constexpr FLOATCONTROL FlushingFloatControl = FLOATCONTROL(1) << 24;

inline FLOATCONTROL ReadFloatControl()
{
    FLOATCONTROL control;
    asm volatile("mrs %0, fpcr" : "=r"(control));
    return control;
}

inline void WriteFloatControl(FLOATCONTROL control)
{
    asm volatile("msr fpcr, %0" : : "r"(control));
}
#else
// FPSCR: the same controls as AArch64's FPCR, beside the flags of comparisons (bits 28 to 31),
// saturation (27) and the exceptions that have happened (7 and 0 to 4), which change nothing.
using FLOATCONTROL = std::uint32_t;
constexpr FLOATCONTROL StandardFloatControl = 0;
constexpr FLOATCONTROL FloatStatusBits = 0xf800009f;
constexpr FLOATCONTROL FlushingFloatControl = FLOATCONTROL(1) << 24;

inline FLOATCONTROL ReadFloatControl()
{
    FLOATCONTROL control;
    asm volatile("vmrs %0, fpscr" : "=r"(control));
    return control;
}

inline void WriteFloatControl(FLOATCONTROL control)
{
    asm volatile("vmsr fpscr, %0" : : "r"(control));
}
#endif

// The mode a control value sets, without its record of what has happened.
inline FLOATCONTROL FloatModeOf(FLOATCONTROL control)
{
    return control & ~FloatStatusBits;
}
#endif

class FLOATMODE {
public:
    FLOATMODE();
    ~FLOATMODE();
    FLOATMODE(const FLOATMODE&) = delete;
    FLOATMODE& operator=(const FLOATMODE&) = delete;

private:
#if defined(DROVNA_FLOAT_CONTROL)
    bool Standard() const
    {
        return FloatModeOf(found) == StandardFloatControl;
    }
    FLOATCONTROL found;
#else
    std::fenv_t found;
#endif
};

#if defined(DROVNA_FLOAT_CONTROL)
inline FLOATMODE::FLOATMODE() : found(ReadFloatControl())
{
    if (!Standard()) WriteFloatControl(StandardFloatControl | (found & FloatStatusBits));
}

inline FLOATMODE::~FLOATMODE()
{
    if (!Standard()) WriteFloatControl(found);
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
