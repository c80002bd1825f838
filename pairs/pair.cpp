#include "pairs/pair.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

float Absolute(float f)
{
    return f < 0 ? -f : f;
}

float Separation(float dx, float dy)
{
    return Absolute(Narrow(std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0))));
}

float Bearing(float xa, float ya, float xb, float yb)
{
    return static_cast<float>(
        std::atan2(static_cast<double>(xa - xb), static_cast<double>(yb - ya)) + AngleOffset);
}

namespace {

// d: the two bodies' distance in metres, held as a float.
float MetresApart(const PAIRBODY& a, const PAIRBODY& b)
{
    return Narrow(Separation(a.x - b.x, a.y - b.y) * LengthScale);
}

bool Within(const PAIRBODY& a, const PAIRBODY& b, float d)
{
    return (a.root + b.root) * LengthScale * ContactFactor >= d;
}

}  // namespace

bool Touching(const PAIRBODY& a, const PAIRBODY& b)
{
    return Within(a, b, MetresApart(a, b));
}

PULL Evaluate(const PAIRBODY& a, const PAIRBODY& b)
{
    const float d = MetresApart(a, b);
    if (Within(a, b, d)) return {true, false, 0, 0};
    if (d == 0) return {false, false, 0, 0};
    const float theta = Bearing(a.x, a.y, b.x, b.y);
    const float p = Narrow(a.mass * b.mass * MassScale);
    const double f = Gravity * p / std::pow(static_cast<double>(d), 2.0);
    return {false, true, Narrow(f * std::sin(static_cast<double>(theta))),
            Narrow(-f * std::cos(static_cast<double>(theta)))};
}

bool Interact(const PAIRBODY& a, const PAIRBODY& b, VECTOR2& velocity)
{
    const PULL pull = Evaluate(a, b);
    if (pull.pulled) AddImpulse(velocity, a.mass, pull.fx, pull.fy);
    return pull.touching;
}

// The momentum goes in as one impulse on A brought to rest, so that the velocity is rounded as
// that of a body that takes an impulse (0 + momentum / mass, which turns -0 into 0).
BODY Merge(const BODY& a, const BODY& b)
{
    const float mass = a.mass + b.mass;
    VECTOR2 velocity{0, 0};
    AddImpulse(velocity, mass, a.mass * a.vx + b.mass * b.vx, a.mass * a.vy + b.mass * b.vy);
    return {a.x, a.y, velocity.x, velocity.y, mass};
}
