#ifndef PROGRAM_H
#define PROGRAM_H

// What the program reports and shows, and where it loads its images, for the tests that run it
// whole or load its images as it does.

#include <ostream>
#include <string>

// The entry's report of a failure at the call site, as the standard error stream shows it.
inline std::string Report(const std::string& file, int line, const std::string& message)
{
    return "File:  " + file + "\nLine:  " + std::to_string(line) + "\nError: " + message + ".\n";
}

// The overlay's camera line once the start-up glide has arrived.
inline const std::string Settled = "-512, -384, 1";

// One of the program's three images: what it serves as, its path from the working directory,
// and the call that loads it, which a failed load's report names.
struct ImageRole {
    enum Use { Font, Pointer, Star } use;
    const char* path;
    // The source file of the call and a text that only the call's line holds.
    const char* file;
    const char* call;
};

// In the order the program loads them.
inline const ImageRole ImageRoles[] = {
    {ImageRole::Font, "data/font.png", "app/drovna.cpp", "VekFont.Load("},
    {ImageRole::Pointer, "data/cursor.png", "app/drovna.cpp", "MouseSprite.Load("},
    {ImageRole::Star, "data/star.png", "sim/object.cpp", "star.Load("},
};

inline std::ostream& operator<<(std::ostream& out, const ImageRole& role)
{
    return out << role.path;
}

#endif
