#ifndef VELKORNKEYBOARD_H
#define VELKORNKEYBOARD_H

#include <SDL/SDL.h>
#include <string>

#include "media/velkornerror.h"

// Polled key state. Holds SDL's own live key table, so a query sees the keys as of SDL's
// last event pump, not as of the last Update.
class VelkornKeyboard {
public:
    VelkornKeyboard();

    void Update(const std::string& file, const int& line);
    // Keys outside SDL's key-symbol range are never held.
    bool operator()(const std::string& file, const int& line, SDLKey key) const;

private:
    const Uint8* keyState;
};

#endif
