/*
 * Update fetches SDL's key table and the query indexes it, so an Update must have succeeded before
 * the first query, which otherwise throws.
 */
#include "media/velkornkeyboard.h"

VelkornKeyboard::VelkornKeyboard() : keyState(nullptr) {}

void VelkornKeyboard::Update(const std::string& file, const int& line)
{
    keyState = SDL_GetKeyState(nullptr);
    if (keyState == nullptr) throw VelkornError("Couldn't update keyboard's status", file, line);
}

bool VelkornKeyboard::operator()(const std::string& file, const int& line, SDLKey key) const
{
    if (keyState == nullptr) throw VelkornError("Couldn't read keyboard's status", file, line);
    // The key is used directly as an index below, so the range is checked first.
    if (key < 0 || key >= SDLK_LAST) return false;
    return keyState[key] != 0;
}
