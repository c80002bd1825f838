#include "sim/object.h"

#include <algorithm>
#include <atomic>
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

// Lowers the value to `to` unless it is lower already.
void LowerTo(std::atomic<int>& value, int to)
{
    int seen = value.load();
    while (to < seen && !value.compare_exchange_weak(seen, to)) {
    }
}

// The fourth roots of the masses taken anew for every pair, as the straightforward pass does.
class FreshRoots {
public:
    explicit FreshRoots(const std::vector<OBJECT>& bodies) : objects(bodies) {}
    double Of(int i) const { return FourthRoot(objects[i].GetMass()); }
    void Merged(int, int) {}

private:
    const std::vector<OBJECT>& objects;
};

}  // namespace

// The fourth roots of the masses kept per body, in array order, by the parallel pass: a root
// changes only when its body absorbs another.
class OBJECTSYSTEM::KeptRoots {
public:
    explicit KeptRoots(const std::vector<OBJECT>& bodies) : objects(bodies), roots(bodies.size())
    {
        for (std::size_t i = 0; i < bodies.size(); ++i) roots[i] = FourthRoot(bodies[i].GetMass());
    }

    double Of(int i) const { return roots[i]; }

    // The survivor has a new mass, and the body at `removed` is gone.
    void Merged(int survivor, int removed)
    {
        roots.erase(roots.begin() + removed);
        roots[survivor] = FourthRoot(objects[survivor].GetMass());
    }

private:
    const std::vector<OBJECT>& objects;
    std::vector<double> roots;
};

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
    // it has.
    try {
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

// Positions stay fixed during the pair pass, and a turn that meets no contact only adds pulls to
// its own body's velocity, which no other turn reads. So every turn before the first one that
// meets a contact gives what it gives in array order, whenever it runs: those turns run side by
// side, that one then runs in order, merges and all, and the rest goes the same way from the turn
// after it.
void OBJECTSYSTEM::Calculate()
{
    KeptRoots roots(objects);
    // Where contacts come thick, most turns run ahead are run in vain and waking the workers
    // costs more than it saves: the turns run side by side at a time double after a round
    // without contact, and are twice the turns kept after one with.
    int window = count;
    int i = 0;
    while (i < count) {
        const int stop = i + std::min(window, count - i);
        const int end = ApartTurns(i, stop, roots);
        window = end == stop ? 2 * window : 2 * (end - i) + 1;
        i = end;
        if (i == stop) continue;
        Turn(i, roots);
        ++i;
    }
    Move();
}

void OBJECTSYSTEM::CalculateReference()
{
    FreshRoots roots(objects);
    for (int i = 0; i < count; ++i) Turn(i, roots);
    Move();
}

void OBJECTSYSTEM::SetParallelism(int threads, int pairs)
{
    workers.SetThreads(threads);
    pairsPerTask = std::max(1, pairs);
}

// Body i's turn, in array order: every other body pulls it or is absorbed by it.
template <typename Roots>
void OBJECTSYSTEM::Turn(int& i, Roots& roots)
{
    for (int j = 0; j < count; ++j) {
        if (j == i || !Interact(objects[i], roots.Of(i), objects[j], roots.Of(j))) continue;
        Remove(j);
        // A body standing before A moves A up with it; the scan goes on with the body that
        // has taken B's place.
        if (j < i) --i;
        roots.Merged(i, j);
        --j;
    }
}

// Body i's turn on a copy, given up at its first contact or once a turn before it has met one.
// True when it met none: the velocity is then the turn's result.
bool OBJECTSYSTEM::ApartTurn(int i, const KeptRoots& roots, const std::atomic<int>& contact,
                             VECTOR2& velocity) const
{
    OBJECT body = objects[i];
    for (int j = 0; j < count; ++j) {
        if (j == i) continue;
        if (contact.load(std::memory_order_relaxed) < i) return false;
        if (Interact(body, roots.Of(i), objects[j], roots.Of(j))) return false;
    }
    body.GetVelocity(velocity.x, velocity.y);
    return true;
}

// Runs the turns from `begin` to `end` side by side, each on a copy, and keeps the results of those
// before the first turn that meets a contact. Returns that turn, or `end` when none meets one.
int OBJECTSYSTEM::ApartTurns(int begin, int end, const KeptRoots& roots)
{
    std::vector<VECTOR2> velocities(end - begin);
    std::atomic<int> contact{end};
    workers.Run(end - begin, Grain(count - 1), [&](int first, int last) {
        for (int i = begin + first; i < begin + last && i < contact.load(); ++i)
            if (!ApartTurn(i, roots, contact, velocities[i - begin])) LowerTo(contact, i);
    });
    const int kept = contact.load();
    for (int i = begin; i < kept; ++i)
        objects[i].SetVelocity(velocities[i - begin].x, velocities[i - begin].y);
    return kept;
}

void OBJECTSYSTEM::Move()
{
    for (OBJECT& body : objects) body.Calculate(camera);
}

// How many bodies make one task when each costs this many pair evaluations.
int OBJECTSYSTEM::Grain(int pairsPerBody) const
{
    return std::max(1, pairsPerTask / std::max(1, pairsPerBody));
}

// A's half of the pair, in A's turn, given both bodies' fourth roots of mass: A absorbs B when
// they touch, else B pulls A. True when A absorbed B.
bool OBJECTSYSTEM::Interact(OBJECT& a, double rootA, const OBJECT& b, double rootB)
{
    const float d = Narrow(Distance(a, b) * LengthScale);
    const double contact = (rootA + rootB) * LengthScale * ContactFactor;
    if (contact >= d) {
        Merge(a, b);
        return true;
    }
    if (d != 0) {
        const float theta = Angle(a, b);
        const float p = Narrow(a.GetMass() * b.GetMass() * MassScale);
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
