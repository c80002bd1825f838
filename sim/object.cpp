#include "sim/object.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "pairs/floatmode.h"
#include "pairs/pair.h"
#include "sim/pixels.h"

// Pi is one value in the whole sandbox: the law's bearing and the media library's rotations take
// the same.
static_assert(AngleOffset == Pi, "the law's pi differs from the media library's");

namespace {

// Erase never picks a body drawn this far from the pointer or farther.
constexpr float EraseLimit = 1000000.0f;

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

// The world point under a screen point, through the camera's current view; none at zoom 0 or
// nearly.
std::optional<VECTOR2> OBJECTSYSTEM::WorldPoint(float x, float y) const
{
    float cx, cy;
    camera->GetPosition(cx, cy);
    const float z = camera->GetZoom();
    const auto wx = WorldCoordinate(x + cx, z);
    const auto wy = WorldCoordinate(y + cy, z);
    if (!wx || !wy) return std::nullopt;
    return VECTOR2{*wx, *wy};
}

void OBJECTSYSTEM::Add(float x, float y, float vx, float vy, float mass)
{
    // A screen point without a place in the world adds nothing.
    const auto world = WorldPoint(x, y);
    if (!world) return;
    // Without memory for a longer array the star is not added; the sandbox goes on with the stars
    // it has. The pair pass's memory for one more body comes first, so that a star once added can
    // always be stepped: a step allocates nothing but what a parallel pass may do without, its
    // threads and the memory for finding its merges first.
    try {
        bodies.Reserve(count + 1);
        objects.emplace_back();
    } catch (const std::bad_alloc&) {
        return;
    }
    OBJECT& body = objects.back();
    count += 1;
    body.SetMass(mass);
    body.SetPosition(world->x, world->y);
    body.SetVelocity(vx, vy);
    body.SetDependencies(display, &star);
}

void OBJECTSYSTEM::Erase(float x, float y)
{
    // A screen point without a place in the world is near no body.
    const auto pointer = WorldPoint(x, y);
    if (!pointer) return;
    float best = EraseLimit;
    int candidate = -1;
    for (int i = 0; i < count; ++i) {
        float tx, ty;
        objects[i].GetTPosition(tx, ty);
        const float e = Separation(pointer->x - tx, pointer->y - ty);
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
    const FLOATMODE standard;
    pairs.Run(TakeBodies());
    KeepSurvivors();
    Move();
}

void OBJECTSYSTEM::CalculateReference()
{
    const FLOATMODE standard;
    PAIRPASS::Reference(TakeBodies());
    KeepSurvivors();
    Move();
}

void OBJECTSYSTEM::SetParallelism(int threads, int pairsPerTask)
{
    pairs.SetParallelism(threads, pairsPerTask);
}

bool OBJECTSYSTEM::SetKernel(PAIRKERNEL kernel)
{
    return pairs.SetKernel(kernel);
}

const PAIRPASS& OBJECTSYSTEM::GetPairPass() const
{
    return pairs;
}

// The bodies' values for the pair pass.
PAIRBODIES& OBJECTSYSTEM::TakeBodies()
{
    bodies.Reset(count);
    for (int i = 0; i < count; ++i) bodies.Set(i, objects[i].GetBody());
    return bodies;
}

// The survivors of the pair pass with their new velocities and masses, in their order; the bodies
// they absorbed leave the array. A survivor keeps its own position and image.
void OBJECTSYSTEM::KeepSurvivors()
{
    for (int k = 0; k < bodies.Count(); ++k) {
        const int origin = bodies.Origin(k);
        if (origin != k) objects[k] = objects[origin];
        const BODY body = bodies.Get(k);
        objects[k].SetVelocity(body.vx, body.vy);
        objects[k].SetMass(body.mass);
    }
    objects.resize(bodies.Count());
    count = bodies.Count();
}

void OBJECTSYSTEM::Move()
{
    for (OBJECT& body : objects) body.Calculate(camera);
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

void OBJECTSYSTEM::SetCaching(bool on)
{
    star.SetCaching(VK_HERE, on);
}

int OBJECTSYSTEM::Usage() const
{
    return count;
}

float OBJECTSYSTEM::Absolute(float f)
{
    return ::Absolute(f);
}

float OBJECTSYSTEM::Angle(const OBJECT& a, const OBJECT& b)
{
    float xa, ya, xb, yb;
    a.GetPosition(xa, ya);
    b.GetPosition(xb, yb);
    return Bearing(xa, ya, xb, yb);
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
