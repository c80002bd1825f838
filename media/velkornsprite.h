#ifndef VELKORNSPRITE_H
#define VELKORNSPRITE_H

#include <SDL/SDL.h>

#include <memory>
#include <string>

#include "media/velkorn.h"
#include "media/velkornerror.h"
#include "media/velkorntransforms.h"

// An image converted once to the screen's format, with its transparency set up, for fast
// drawing. A plain value: copies share the image, which only Delete and a later Load or
// LoadSurface of the same sprite release, and with it the transformed images kept for drawing it
// again, which the sprite lets go of whenever it lets go of the image.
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
    SDL_Surface* Kept(const std::string& file, const int& line, float degrees, float xscale,
                      float yscale, Uint8 flags);

    bool filtering;
    bool caching;
    Velkorn* target;
    SDL_Surface* image;
    // The results of transforming this image; shared by the copies that share the image.
    std::shared_ptr<VelkornTransforms> transforms;
};

#endif
