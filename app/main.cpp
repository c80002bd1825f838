#include <iostream>

#include "app/drovna.h"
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
    return 0;
}
