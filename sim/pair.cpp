/*
 * Tests one pair of bodies for contact and works out a pull only when there is none. Interact
 * carries the outcome over to A, by Merge or as an impulse; B is not written, so taking an
 * absorbed B out is left to the caller.
 */
#include "sim/pair.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "media/velkorn.h"
#include "sim/object.h"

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
    // With B straight to the right, atan2(-1, 0) + pi gives pi / 2.
    return static_cast<float>(
        std::atan2(static_cast<double>(xa - xb), static_cast<double>(yb - ya)) + Pi);
}

PULL Evaluate(const PAIRBODY& a, const PAIRBODY& b)
{
    const float d = Narrow(Separation(a.x - b.x, a.y - b.y) * LengthScale);
    const double contact = (a.root + b.root) * LengthScale * ContactFactor;
    // Bodies on one point touch, as contact is then at least 0; only a NaN root gets past this to
    // the zero test.
    if (contact >= d) return {true, false, 0, 0};
    if (d == 0) return {false, false, 0, 0};
    const float theta = Bearing(a.x, a.y, b.x, b.y);
    const float p = Narrow(a.mass * b.mass * MassScale);
    const double f = Gravity * p / std::pow(static_cast<double>(d), 2.0);
    return {false, true, Narrow(f * std::sin(static_cast<double>(theta))),
            Narrow(-f * std::cos(static_cast<double>(theta)))};
}

namespace {

PAIRBODY Read(const OBJECT& body, double root)
{
    float x, y;
    body.GetPosition(x, y);
    return {x, y, body.GetMass(), root};
}

}  // namespace

bool Interact(OBJECT& a, double rootA, const OBJECT& b, double rootB)
{
    const PULL pull = Evaluate(Read(a, rootA), Read(b, rootB));
    if (pull.touching) {
        Merge(a, b);
        return true;
    }
    if (pull.pulled) a.Force(pull.fx, pull.fy);
    return false;
}

void Merge(OBJECT& a, const OBJECT& b)
{
    const float ma = a.GetMass();
    const float mb = b.GetMass();
    float vxa, vya, vxb, vyb;
    a.GetVelocity(vxa, vya);
    b.GetVelocity(vxb, vyb);
    // The mass is set first because Force divides by it: masses 1 and 3 at speeds 4 and 0 give 4 /
    // 4 = 1.
    a.SetMass(ma + mb);
    a.SetVelocity(0, 0);
    a.Force(ma * vxa + mb * vxb, ma * vya + mb * vyb);
}
