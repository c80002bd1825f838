#include "sim/camera.h"

void CAMERA::Load(Velkorn* target)
{
    display = target;
}

void CAMERA::Move(float x, float y)
{
    // Both sizes are read before anything changes, so that a failure keeps the old targets.
    const int halfWidth = display->GetWidth(VK_HERE) / 2;
    const int halfHeight = display->GetHeight(VK_HERE) / 2;
    targetPosition.x = x - halfWidth;
    targetPosition.y = y - halfHeight;
}

void CAMERA::Zoom(float f)
{
    targetZoom = f;
    if (targetZoom < 0) targetZoom = 0;
    if (targetZoom > 2.0) targetZoom = 2.0;
}

void CAMERA::Calculate()
{
    // The halving is done in double precision and rounded once to float: that is what lets the
    // zoom ease all the way down to exactly 0, where a float halving would stop at the smallest
    // float above it.
    position.x = position.x + (targetPosition.x - position.x) * 0.5;
    position.y = position.y + (targetPosition.y - position.y) * 0.5;
    zoom = zoom + (targetZoom - zoom) * 0.5;
}

void CAMERA::GetPosition(float& x, float& y) const
{
    x = position.x;
    y = position.y;
}

float CAMERA::GetZoom() const
{
    return zoom;
}
