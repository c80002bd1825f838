#ifndef REFERENCE_H
#define REFERENCE_H

// What the program's frames should show, drawn in this process with the program's own images
// and library on SDL's dummy video driver, to be compared with screenshots of the real thing;
// the overlay's numbers read off those against its renderings are in overlay.h.

#include <string>

#include "captures.h"
#include "overlay.h"

namespace harness {

// The overlay's area: fourteen lines of text at (5, 5).
Area OverlayArea();
// The area of one overlay line, numbered from 1.
Area OverlayLine(int line);

// The overlay's text for a camera line, a star count and a count of calculations per frame.
std::string OverlayText(const std::string& cameraLine, int stars, int calculationsPerFrame);

// A black screen with the text printed at (x, y), as the overlay is printed at (5, 5).
Image RenderText(const std::string& text, int x = 5, int y = 5);
// A black screen with one star of the mass centred on (x, y), as a body is drawn.
Image RenderStar(float mass, int x, int y);
// A black screen with the pointer image for a pointer at (x, y): its top-left corner a pixel up
// and left of it, so that its tip, the image's pixel (1, 1), is there.
Image RenderPointer(int x, int y);

}  // namespace harness

#endif
