#ifndef VELKORNFONT_H
#define VELKORNFONT_H

#include <SDL/SDL.h>
#include <sstream>
#include <string>
#include <vector>

#include "media/velkorn.h"
#include "media/velkornerror.h"
#include "media/velkornsprite.h"

// A proportional bitmap font cut from one row of glyphs, for the characters 33 to 126. Text is
// written into its stream and drawn at the pen by Print, which leaves the pen after the text.
class VelkornFont {
public:
    VelkornFont();
    VelkornFont(const std::string& file, const int& line, Velkorn* context);

    void SetVelkorn(const std::string& file, const int& line, Velkorn* context);
    void Load(const std::string& file, const int& line, std::string path);
    Uint16 GetHeight(const std::string& file, const int& line) const;
    std::ostringstream& operator()(const std::string& file, const int& line);
    void SetPosition(const std::string& file, const int& line, int x, int y);
    void Print(const std::string& file, const int& line);
    // Whether any pixel of the column differs from the image's background.
    bool GetColumn(const std::string& file, const int& line, SDL_Surface* image, int column) const;

private:
    void RequireLoaded(const std::string& file, const int& line) const;
    void CutGlyphs(const std::string& file, const int& line, SDL_Surface* image);
    VelkornSprite& GlyphFor(unsigned char code);

    Velkorn* target;
    int penX;
    int penY;
    int spaceWidth;
    // Open for reading too, so that Print reads the pending text where it stands.
    std::ostringstream text;
    std::vector<VelkornSprite> glyphs;
    bool loaded;
};

#endif
