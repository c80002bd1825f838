#include <iostream>
#include <new>

#include "app/drovna.h"
#include "app/stopsignals.h"
#include "media/velkornerror.h"
#include "platform/entry.h"

namespace {

// The three-line report of a fatal error. It allocates nothing of its own, so that it can be
// written when memory has run out.
int Report(const char* file, int line, const char* message)
{
    std::cerr << "File:  " << file << std::endl;
    std::cerr << "Line:  " << line << std::endl;
    std::cerr << "Error: " << message << "." << std::endl;
    return 1;
}

}  // namespace

extern "C" int SDL_main(int, char*[])
{
    try {
        Main();
    } catch (const VelkornError& error) {
        return Report(error.GetFile().c_str(), error.GetLine(), error.GetMessage().c_str());
    } catch (const std::bad_alloc&) {
        // Memory that runs out where nothing can go on without it, such as the text of an error
        // that a library call raises for want of memory. A star is added only with the memory
        // to step it, and the library goes on without what it keeps for drawing again.
        return Report(VK_HERE, "Out of memory");
    }
    // Stopped by a signal, the program ends with the status a shell gives a process it killed.
    return StopSignal() == 0 ? 0 : 128 + StopSignal();
}
