#include "media/velkornfont.h"

#include <SDL/sge.h>

#include <algorithm>
#include <new>
#include <string>

#include "media/velkornsite.h"
#include "media/velkornsurface.h"

VK_SELF_FILE

namespace {

// The glyphs are those of the printable characters from '!' to '~'.
const int FirstCode = 33;
const int GlyphCount = 94;

}  // namespace

VelkornFont::VelkornFont()
    : target(nullptr), penX(0), penY(0), spaceWidth(0), text(std::ios::in | std::ios::out),
      loaded(false)
{
}

VelkornFont::VelkornFont(const std::string& file, const int& line, Velkorn* context) : VelkornFont()
{
    if (context == nullptr) throw VelkornError("Target Velkorn not defined", file, line);
    target = context;
}

void VelkornFont::SetVelkorn(const std::string& file, const int& line, Velkorn* context)
{
    if (context == nullptr) throw VelkornError("Target Velkorn not defined", file, line);
    if (!context->Running(VK_SELF)) throw VelkornError("Target Velkorn not running", file, line);
    target = context;
}

void VelkornFont::Load(const std::string& file, const int& line, std::string path)
{
    if (target == nullptr) throw VelkornError("Target Velkorn not defined", file, line);
    if (!target->Running(VK_SELF)) throw VelkornError("Velkorn not initialized", file, line);
    try {
        glyphs.resize(GlyphCount);
    } catch (const std::bad_alloc&) {
        // Without room for the glyphs the font is as good as one they cannot be cut from.
        throw VelkornError("Font file corrupted", file, line);
    }
    // The glyphs keep copies, so the decoded image goes on every path, a failed cut included.
    const TemporarySurface image(DecodeImage(path));
    if (image == nullptr) throw VelkornError("File not found or the file is corrupted", file, line);
    CutGlyphs(file, line, image.get());
    spaceWidth = image->h / 3;
    loaded = true;
}

void VelkornFont::CutGlyphs(const std::string& file, const int& line, SDL_Surface* image)
{
    int column = 0;
    for (VelkornSprite& glyph : glyphs) {
        while (!GetColumn(file, line, image, column)) ++column;
        const int start = column;
        while (GetColumn(file, line, image, column)) ++column;
        glyph.SetVelkorn(VK_SELF, target);
        glyph.LoadSurface(VK_SELF, image, start, 0, column - start, image->h);
        if (!glyph.Loaded(VK_SELF)) throw VelkornError("Font file corrupted", file, line);
    }
}

bool VelkornFont::GetColumn(const std::string& file, const int& line, SDL_Surface* image,
                            int column) const
{
    // Outside the image on either side there is nothing to cut.
    if (column < 0 || column >= image->w) throw VelkornError("Font file corrupted", file, line);
    const SurfaceLock lock(image);
    if (!lock.Readable()) throw VelkornError("Font file corrupted", file, line);
    const Uint32 background = Background(image->format, HasAlpha(image));
    bool ink = false;
    for (int row = 0; row < image->h; ++row) {
        const Uint32 pixel =
            sge_GetPixel(image, static_cast<Sint16>(column), static_cast<Sint16>(row));
        if (pixel != background) ink = true;
    }
    return ink;
}

void VelkornFont::RequireLoaded(const std::string& file, const int& line) const
{
    // A font without any context cannot draw either, so it answers as for a stopped one.
    if (target == nullptr || !target->Running(VK_SELF))
        throw VelkornError("Velkorn not initialized", file, line);
    if (!loaded) throw VelkornError("Font not loaded", file, line);
}

Uint16 VelkornFont::GetHeight(const std::string& file, const int& line) const
{
    RequireLoaded(file, line);
    return glyphs.front().GetHeight(VK_SELF);
}

std::ostringstream& VelkornFont::operator()(const std::string& file, const int& line)
{
    RequireLoaded(file, line);
    return text;
}

void VelkornFont::SetPosition(const std::string& file, const int& line, int x, int y)
{
    RequireLoaded(file, line);
    penX = x;
    penY = y;
}

void VelkornFont::Print(const std::string& file, const int& line)
{
    RequireLoaded(file, line);
    const int lineStart = penX;
    // Read where it stands, with no copy that could fail for want of memory; from its start, since
    // a Print that failed part-way leaves the whole text pending.
    std::streambuf& pending = *text.rdbuf();
    pending.pubseekpos(0, std::ios::in);
    const int end = std::char_traits<char>::eof();
    for (int byte = pending.sbumpc(); byte != end; byte = pending.sbumpc()) {
        const unsigned char code = static_cast<unsigned char>(byte);
        if (code == ' ') {
            penX += spaceWidth;
        } else if (code == '\n') {
            penX = lineStart;
            penY += GetHeight(file, line);
        } else {
            VelkornSprite& glyph = GlyphFor(code);
            glyph.Draw(VK_SELF, static_cast<Sint16>(penX), static_cast<Sint16>(penY));
            penX += glyph.GetWidth(VK_SELF) + 1;
        }
    }
    text.str("");
    // A write that failed for want of memory left the stream failed; the next text is a new one.
    text.clear();
}

// Codes outside the glyphs' range clamp to its ends: control bytes draw the first glyph, the
// delete byte and every byte from 128 up (text that is not ASCII) the last.
VelkornSprite& VelkornFont::GlyphFor(unsigned char code)
{
    return glyphs[std::clamp(code - FirstCode, 0, GlyphCount - 1)];
}
