#ifndef CAMERA_H
#define CAMERA_H

#include "media/velkorn.h"
#include "pairs/vector2.h"

// The view: which part of the world the screen shows, and how large. The current offset and zoom
// are what everybody maps with; the commands set only the targets, and every Calculate moves the
// current values halfway there, so that a change of view glides instead of jumping.
//
// Screen = zoom * world - offset; world = (screen + offset) / zoom.
//
// A plain value without a constructor: in static storage, or made as `CAMERA camera{}`, it starts
// with every field zero.
class CAMERA {
public:
    void Load(Velkorn* target);
    // Aims the view so that (x, y), a screen point plus the current offset, comes to the centre.
    void Move(float x, float y);
    // Sets the target zoom, held between 0 and 2.
    void Zoom(float f);
    void Calculate();

    void GetPosition(float& x, float& y) const;
    float GetZoom() const;

private:
    Velkorn* display;
    VECTOR2 position;
    VECTOR2 targetPosition;
    float zoom;
    float targetZoom;
};

#endif
