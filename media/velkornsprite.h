#ifndef VELKORNSPRITE_H
#define VELKORNSPRITE_H

#include <SDL/SDL.h>

#include <memory>
#include <string>

#include "media/velkorn.h"
#include "media/velkornerror.h"

class VelkornImage;
struct TemporaryRelease;

// An image converted once to the screen's format, with its transparency set up, for fast
// drawing. A plain value: copies share the image, and with it the transformed images kept for
// drawing it again. The image lives as long as a copy holds it: Delete, a later Load or
// LoadSurface and the destruction of a copy let go of it only for that copy, so every other one
// goes on drawing it.
class VelkornSprite {
public:
    VelkornSprite();
    VelkornSprite(const std::string& file, const int& line, Velkorn* target);

    void SetVelkorn(const std::string& file, const int& line, Velkorn* target);
    void Load(const std::string& file, const int& line, std::string filename);
    void LoadSurface(const std::string& file, const int& line, SDL_Surface* source, int x, int y,
                     int w, int h);
    bool Loaded(const std::string& file, const int& line) const;
    void Delete(const std::string& file, const int& line);

    void Draw(const std::string& file, const int& line, Sint16 x, Sint16 y);
    void Rotate(const std::string& file, const int& line, Sint16 x, Sint16 y, double angle,
                double xscale, double yscale);
    void Scale(const std::string& file, const int& line, Sint16 x, Sint16 y, double xscale,
               double yscale);

    Uint16 GetWidth(const std::string& file, const int& line) const;
    Uint16 GetHeight(const std::string& file, const int& line) const;
    // The image itself, which the caller may change: the transformed images kept of it are
    // dropped, and none are kept any more until the sprite loads another.
    SDL_Surface* GetSurface(const std::string& file, const int& line) const;
    // Coordinates outside the image read as 0.
    Uint32 GetPixel(const std::string& file, const int& line, Sint16 x, Sint16 y) const;
    Uint32 MapPixel(const std::string& file, const int& line, int r, int g, int b, int a) const;
    void SetFiltering(const std::string& file, const int& line, bool on);
    // Whether Rotate and Scale keep their results for drawing again (the default) or transform
    // anew at every call.
    void SetCaching(const std::string& file, const int& line, bool on);

private:
    void RequireImage(const std::string& file, const int& line) const;
    void Store(const std::string& file, const int& line, SDL_Surface* converted);
    SDL_Surface* Transform(const std::string& file, const int& line, float degrees, float xscale,
                           float yscale, Uint8 flags) const;
    SDL_Surface* Result(const std::string& file, const int& line, float degrees, float xscale,
                        float yscale, Uint8 flags,
                        std::unique_ptr<SDL_Surface, TemporaryRelease>& made);

    bool filtering;
    bool caching;
    Velkorn* target;
    // Shared by the copies of this sprite, with the results of transforming it.
    std::shared_ptr<VelkornImage> image;
};

#endif
