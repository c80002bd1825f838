#ifndef PAIR_H
#define PAIR_H

// One pair of stars under the law of gravitation: body A's half of the pair, in A's turn.
// B pulls A by G * M * m_A * m_B / (L * r)^2, with the world distance r scaled by L to metres and
// the masses by M to kilograms, and the impulse goes unscaled into world units per step; the two
// touch, and A absorbs B, when r * L is no more than L / 2 * (m_A^1/4 + m_B^1/4).

#include <algorithm>
#include <cfloat>
#include <cmath>

class OBJECT;

// World distances to metres, masses to kilograms, and the gravitational constant to match.
constexpr double LengthScale = 1495980000.0;
constexpr double MassScale = 1.989e30 / 100;
constexpr double Gravity = 6.67259e-13;
// A body's contact radius is this times the fourth root of its mass.
constexpr double ContactFactor = 0.5;

// A double result held as a float. Beyond the floats' range it stays at the largest finite
// float: the product of two masses grown by merges times the mass scale passes it (from about
// 1.3e5 each), and plain narrowing would put infinities, and through them NaN, into velocities.
// Every value within the range narrows exactly as a plain conversion does.
inline float Narrow(double value)
{
    return static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

// As the square root of the square root, in double precision.
inline double FourthRoot(float mass)
{
    return std::sqrt(std::sqrt(static_cast<double>(mass)));
}

float Absolute(float f);
// The length of (dx, dy), as a float.
float Separation(float dx, float dy);
// The bearing of (xb, yb) seen from (xa, ya), clockwise from up, in (0, 2 pi].
float Bearing(float xa, float ya, float xb, float yb);

// What B does to A in A's turn: A absorbs B when they touch; otherwise B pulls A by (fx, fy),
// unless the two stand on one point.
struct PULL {
    bool touching;
    bool pulled;
    float fx;
    float fy;
};

// A body as the pair reads it: its position, its mass and the mass's fourth root.
struct PAIRBODY {
    float x;
    float y;
    float mass;
    double root;
};

PULL Evaluate(const PAIRBODY& a, const PAIRBODY& b);

// A's half of the pair, with both bodies' fourth roots of mass: A absorbs B when they touch,
// else B pulls A. True when A absorbed B.
bool Interact(OBJECT& a, double rootA, const OBJECT& b, double rootB);

// A takes B's mass and the two bodies' momentum, and keeps its own position.
void Merge(OBJECT& a, const OBJECT& b);

#endif
