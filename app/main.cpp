#include <iostream>

#include "app/drovna.h"
#include "app/stopsignals.h"
#include "media/velkornerror.h"
#include "platform/entry.h"

extern "C" int SDL_main(int, char*[])
{
    try {
        Main();
    } catch (VelkornError error) {
        std::cerr << "File:  " << error.GetFile() << std::endl;
        std::cerr << "Line:  " << error.GetLine() << std::endl;
        std::cerr << "Error: " << error.GetMessage() << "." << std::endl;
        return 1;
    }
    // Stopped by a signal, the program ends with the status a shell gives a process it killed.
    return StopSignal() == 0 ? 0 : 128 + StopSignal();
}
