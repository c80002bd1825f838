#ifndef BADIMAGES_H
#define BADIMAGES_H

#include <functional>
#include <string>
#include <vector>

// Files that the program may find in place of its own images, each with what loading it as the
// font and as a sprite (the pointer or the star) ends in.
struct BadImage {
    std::string name;
    // Puts the file at the path, made from the committed image it replaces, or leaves the path
    // empty (the file is missing). What it puts there goes with std::filesystem::remove_all.
    std::function<void(const std::string& path, const std::string& committed)> place;
    // The message that loading ends in; empty: the image loads.
    std::string asFont;
    std::string asSprite;
    // A small file of bytes alone, fit to seed the fuzzer with; the others are missing, special
    // files, unreadable or gigabytes long.
    bool seed;
};

std::vector<BadImage> BadImages();

#endif
