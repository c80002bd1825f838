#ifndef PROCESSORMODE_H
#define PROCESSORMODE_H

#include <xmmintrin.h>

#include <string>

// The floating-point modes a thread may be left in by a library loaded into the process: as
// IEEE 754 has it, or with subnormal numbers flushed to zero (flush-to-zero and
// denormals-are-zero), as a library linked with -ffast-math sets it when it is loaded. As MXCSR
// values, without the bits that record exceptions.
struct ProcessorMode {
    std::string name;
    unsigned mxcsr;
};

inline const ProcessorMode ProcessorModes[] = {{"subnormal numbers kept", 0x1f80},
                                               {"subnormal numbers flushed", 0x9fc0}};

// The calling thread's mode, without the bits that record exceptions.
inline unsigned ModeOfThisThread()
{
    return _mm_getcsr() & ~0x3fu;
}

// Puts the calling thread in a mode for the object's life. Threads started meanwhile start in it
// too.
class ModeForThisThread {
public:
    explicit ModeForThisThread(const ProcessorMode& mode) : previous(_mm_getcsr())
    {
        _mm_setcsr(mode.mxcsr);
    }
    ~ModeForThisThread() { _mm_setcsr(previous); }
    ModeForThisThread(const ModeForThisThread&) = delete;
    ModeForThisThread& operator=(const ModeForThisThread&) = delete;

private:
    unsigned previous;
};

#endif
