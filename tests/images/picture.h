#ifndef PICTURE_H
#define PICTURE_H

#include <SDL/SDL.h>

#include <memory>
#include <string>
#include <vector>

struct Rgba {
    Uint8 r;
    Uint8 g;
    Uint8 b;
    Uint8 a;
};

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, FreeSurface>;

const Rgba TransparentBlack = {0, 0, 0, 0};
const Rgba Magenta = {255, 0, 255, 255};

// A test image, made pixel by pixel and handed to the library as a file or as a surface.
class Picture {
public:
    Picture(int width, int height, Rgba fill);

    void Set(int x, int y, Rgba colour);
    void Fill(int x, int y, int w, int h, Rgba colour);

    // A 32-bit RGBA surface, or without alpha a 24-bit RGB one.
    OwnedSurface Surface(bool alpha) const;
    // The picture as a PNG file's bytes, RGBA or without alpha RGB.
    std::string Png(bool alpha) const;

private:
    friend class ImageFile;
    int width;
    int height;
    std::vector<Rgba> pixels;
};

// A picture written as an uncompressed TGA file, which SDL_image reads, with an alpha channel or
// without; the file goes with the object.
class ImageFile {
public:
    ImageFile(const Picture& picture, bool alpha);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};

#endif
