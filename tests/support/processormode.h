#ifndef PROCESSORMODE_H
#define PROCESSORMODE_H

#include <string>
#include <vector>

#include "pairs/floatmode.h"

#if !defined(DROVNA_FLOAT_CONTROL)
#include <cfenv>
#endif

// The floating-point modes a thread may be left in by a library loaded into the process: as
// IEEE 754 has it, or with subnormal numbers flushed to zero, as a library linked with
// -ffast-math sets it when it is loaded (flush-to-zero and denormals-are-zero in MXCSR on x86,
// flush-to-zero in FPCR on AArch64 and in FPSCR on 32-bit ARM), as values of that control
// register without the bits that record what happened. A processor whose mode the sandbox sets
// through <cfenv> has no flushing mode to test, and its mode here is the rounding direction.
#if defined(DROVNA_FLOAT_CONTROL)
using MODEVALUE = FLOATCONTROL;

inline MODEVALUE ReadMode()
{
    return FloatModeOf(ReadFloatControl());
}

inline void WriteMode(MODEVALUE mode)
{
    WriteFloatControl(mode | (ReadFloatControl() & FloatStatusBits));
}
#else
using MODEVALUE = int;

inline MODEVALUE ReadMode()
{
    return std::fegetround();
}

inline void WriteMode(MODEVALUE mode)
{
    std::fesetround(mode);
}
#endif

struct ProcessorMode {
    std::string name;
    MODEVALUE value;
};

#if defined(DROVNA_FLOAT_CONTROL)
inline const std::vector<ProcessorMode> ProcessorModes = {
    {"subnormal numbers kept", StandardFloatControl},
    {"subnormal numbers flushed", FlushingFloatControl}};
#else
inline const std::vector<ProcessorMode> ProcessorModes = {{"subnormal numbers kept", FE_TONEAREST}};
#endif

// The calling thread's mode.
inline MODEVALUE ModeOfThisThread()
{
    return ReadMode();
}

// Puts the calling thread in a mode for the object's life. Threads started meanwhile start in it
// too.
class ModeForThisThread {
public:
    explicit ModeForThisThread(const ProcessorMode& mode) : previous(ReadMode())
    {
        WriteMode(mode.value);
    }
    ~ModeForThisThread() { WriteMode(previous); }
    ModeForThisThread(const ModeForThisThread&) = delete;
    ModeForThisThread& operator=(const ModeForThisThread&) = delete;

private:
    MODEVALUE previous;
};

#endif
