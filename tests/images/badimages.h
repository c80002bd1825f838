#ifndef BADIMAGES_H
#define BADIMAGES_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Image files that the program may find in place of its own, each with what loading it as the
// font and as a sprite (the pointer or the star) ends in.
struct BadImage {
    std::string name;
    // The file's bytes, made from the committed image it replaces; none: the file is missing.
    std::function<std::optional<std::string>(const std::string& committed)> bytes;
    // The message that loading ends in; empty: the image loads.
    std::string asFont;
    std::string asSprite;
};

std::vector<BadImage> BadImages();

// The whole content of a file.
std::string FileBytes(const std::string& path);

#endif
