#include "sim/object.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "sim/pixels.h"

namespace {

// World distances are scaled to metres and masses to kilograms before the law of gravitation,
// and the impulse goes back unscaled into world units per step.
constexpr double LengthScale = 1495980000.0;
constexpr double MassScale = 1.989e30 / 100;
constexpr double Gravity = 6.67259e-13;
// A body's contact radius is this times the fourth root of its mass.
constexpr double ContactFactor = 0.5;
// Erase never picks a body drawn this far from the pointer or farther.
constexpr float EraseLimit = 1000000.0f;

// A double result held as a float. Beyond the floats' range it stays at the largest finite
// float: the product of two masses grown by merges times the mass scale passes it (from about
// 1.3e5 each), and plain narrowing would put infinities, and through them NaN, into velocities.
// Every value within the range narrows exactly as a plain conversion does.
float Narrow(double value)
{
    return static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

double FourthRoot(float value)
{
    return std::sqrt(std::sqrt(static_cast<double>(value)));
}

// The world coordinate of a zoomed coordinate (a screen coordinate plus the camera offset). There
// is none at zoom 0, nor at a zoom so small that the quotient leaves the floats; the callers then
// keep what they have instead of letting an infinity or NaN into the world.
std::optional<float> WorldCoordinate(float zoomed, float zoom)
{
    if (zoom == 0) return std::nullopt;
    const float world = zoomed / zoom;
    if (!std::isfinite(world)) return std::nullopt;
    return world;
}

// Pulls a drawn coordinate onto a view edge, given as a zoomed coordinate, if the edge has a
// place in the world.
void PullTo(float& drawn, float edge, float zoom)
{
    if (const auto world = WorldCoordinate(edge, zoom)) drawn = *world;
}

// A screen coordinate kept on the screen's pixels 0 to size - 1.
float HoldOnScreen(float coordinate, int size)
{
    return std::clamp(coordinate, 0.0f, static_cast<float>(size - 1));
}

Sint16 ToPixel(float coordinate)
{
    return WrapToSint16(TruncateToInt(coordinate));
}

float Separation(float dx, float dy)
{
    return OBJECTSYSTEM::Absolute(Narrow(std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0))));
}

}  // namespace

void OBJECT::Calculate(CAMERA* camera)
{
    position.x += velocity.x;
    position.y += velocity.y;
    tPosition = position;
    float cx, cy;
    camera->GetPosition(cx, cy);
    const float z = camera->GetZoom();
    if (cx > z * tPosition.x) PullTo(tPosition.x, cx, z);
    if (cy > z * tPosition.y) PullTo(tPosition.y, cy, z);
    const float right = (display->GetWidth(VK_HERE) - 1) + cx;
    if (right < z * tPosition.x) PullTo(tPosition.x, right, z);
    const float bottom = (display->GetHeight(VK_HERE) - 1) + cy;
    if (bottom < z * tPosition.y) PullTo(tPosition.y, bottom, z);
}

void OBJECT::Draw(CAMERA* camera)
{
    float cx, cy;
    camera->GetPosition(cx, cy);
    const float z = camera->GetZoom();
    const float scale = static_cast<float>(FourthRoot(mass) / 5.0);
    float sx = z * tPosition.x - cx;
    float sy = z * tPosition.y - cy;
    // When the view's edges have no place in the world (at zoom 0 or nearly), the step could not
    // pull the body into the view; its screen point is held on the screen here instead. At zoom 0
    // that draws every body on the world origin's screen point, held on the screen.
    if (!WorldCoordinate(cx, z)) sx = HoldOnScreen(sx, display->GetWidth(VK_HERE));
    if (!WorldCoordinate(cy, z)) sy = HoldOnScreen(sy, display->GetHeight(VK_HERE));
    sprite->Scale(VK_HERE, ToPixel(sx), ToPixel(sy), scale, scale);
}

void OBJECT::Force(float fx, float fy)
{
    velocity.x += fx / mass;
    velocity.y += fy / mass;
}

float OBJECT::GetMass() const
{
    return mass;
}

void OBJECT::GetPosition(float& x, float& y) const
{
    x = position.x;
    y = position.y;
}

void OBJECT::GetTPosition(float& x, float& y) const
{
    x = tPosition.x;
    y = tPosition.y;
}

void OBJECT::GetVelocity(float& x, float& y) const
{
    x = velocity.x;
    y = velocity.y;
}

void OBJECT::SetMass(float m)
{
    mass = m;
}

void OBJECT::SetPosition(float x, float y)
{
    position = {x, y};
}

void OBJECT::SetVelocity(float x, float y)
{
    velocity = {x, y};
}

void OBJECT::SetDependencies(Velkorn* target, VelkornSprite* image)
{
    display = target;
    sprite = image;
}

void OBJECTSYSTEM::Load(Velkorn* target, CAMERA* view)
{
    objects.clear();
    count = 0;
    display = target;
    camera = view;
    star.SetVelkorn(VK_HERE, display);
    star.Load(VK_HERE, "data/star.png");
    star.SetFiltering(VK_HERE, true);
}

void OBJECTSYSTEM::Add(float x, float y, float vx, float vy, float mass)
{
    float cx, cy;
    camera->GetPosition(cx, cy);
    const float z = camera->GetZoom();
    const auto wx = WorldCoordinate(x + cx, z);
    const auto wy = WorldCoordinate(y + cy, z);
    // A screen point without a place in the world (at zoom 0 or nearly) adds nothing.
    if (!wx || !wy) return;
    OBJECT& body = objects.emplace_back();
    count += 1;
    body.SetMass(mass);
    body.SetPosition(*wx, *wy);
    body.SetVelocity(vx, vy);
    body.SetDependencies(display, &star);
}

void OBJECTSYSTEM::Erase(float x, float y)
{
    float cx, cy;
    camera->GetPosition(cx, cy);
    const float z = camera->GetZoom();
    const auto px = WorldCoordinate(x + cx, z);
    const auto py = WorldCoordinate(y + cy, z);
    // A screen point without a place in the world (at zoom 0 or nearly) is near no body.
    if (!px || !py) return;
    float best = EraseLimit;
    int candidate = -1;
    for (int i = 0; i < count; ++i) {
        float tx, ty;
        objects[i].GetTPosition(tx, ty);
        const float e = Separation(*px - tx, *py - ty);
        if (e < best) {
            best = e;
            candidate = i;
        }
    }
    // With no body nearer than the limit nothing is removed.
    if (candidate >= 0) Remove(candidate);
}

void OBJECTSYSTEM::Calculate()
{
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (j == i || !Interact(objects[i], objects[j])) continue;
            Remove(j);
            // A body standing before A moves A up with it; the scan goes on with the body that
            // has taken B's place.
            if (j < i) --i;
            --j;
        }
    }
    for (OBJECT& body : objects) body.Calculate(camera);
}

// A's half of the pair, in A's turn: A absorbs B when they touch, else B pulls A. True when A
// absorbed B.
bool OBJECTSYSTEM::Interact(OBJECT& a, const OBJECT& b)
{
    const float r = Distance(a, b);
    const float d = Narrow(r * LengthScale);
    const float theta = Angle(a, b);
    const float p = Narrow(a.GetMass() * b.GetMass() * MassScale);
    const double contact =
        (FourthRoot(a.GetMass()) + FourthRoot(b.GetMass())) * LengthScale * ContactFactor;
    if (contact >= d) {
        Merge(a, b);
        return true;
    }
    if (d != 0) {
        const double f = Gravity * p / std::pow(static_cast<double>(d), 2.0);
        a.Force(Narrow(f * std::sin(static_cast<double>(theta))),
                Narrow(-f * std::cos(static_cast<double>(theta))));
    }
    return false;
}

// A takes B's mass and the two bodies' momentum, and keeps its own position.
void OBJECTSYSTEM::Merge(OBJECT& a, const OBJECT& b)
{
    const float ma = a.GetMass();
    const float mb = b.GetMass();
    float vxa, vya, vxb, vyb;
    a.GetVelocity(vxa, vya);
    b.GetVelocity(vxb, vyb);
    a.SetMass(ma + mb);
    a.SetVelocity(0, 0);
    a.Force(ma * vxa + mb * vxb, ma * vya + mb * vyb);
}

void OBJECTSYSTEM::Remove(int index)
{
    objects.erase(objects.begin() + index);
    count = static_cast<int>(objects.size());
}

void OBJECTSYSTEM::Draw()
{
    for (OBJECT& body : objects) body.Draw(camera);
}

int OBJECTSYSTEM::Usage() const
{
    return count;
}

float OBJECTSYSTEM::Absolute(float f)
{
    return f < 0 ? -f : f;
}

float OBJECTSYSTEM::Angle(const OBJECT& a, const OBJECT& b)
{
    float xa, ya, xb, yb;
    a.GetPosition(xa, ya);
    b.GetPosition(xb, yb);
    return static_cast<float>(
        std::atan2(static_cast<double>(xa - xb), static_cast<double>(yb - ya)) + Pi);
}

float OBJECTSYSTEM::Distance(const OBJECT& a, const OBJECT& b)
{
    float xa, ya, xb, yb;
    a.GetPosition(xa, ya);
    b.GetPosition(xb, yb);
    return Separation(xa - xb, ya - yb);
}

const std::vector<OBJECT>& OBJECTSYSTEM::GetObjects() const
{
    return objects;
}
