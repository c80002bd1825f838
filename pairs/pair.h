#ifndef PAIR_H
#define PAIR_H

// The law of the sandbox, for one pair of stars in the pair pass: body A's half of the pair, in
// A's turn, on plain values.
//
// B pulls A by G * M * m_A * m_B / (L * r)^2, with the world distance r scaled by L to metres and
// the masses by M to kilograms, and the impulse, divided by A's mass, goes unscaled into A's
// velocity in world units per step: about 0.0059303 m_B / r^2 world units per step. The pull's
// direction is the bearing of B seen from A, theta = atan2 + AngleOffset. The two touch, and A
// absorbs B, when r * L is no more than L / 2 * (m_A^1/4 + m_B^1/4): A takes B's mass and the two
// bodies' momentum and keeps its own position. Every intermediate result is rounded where
// Evaluate and Merge round it; those bits are the step's.
//
// A change of the law changes the kernels with it (pairs/lanemath.h follows every step of
// Evaluate), must pass scripts/kernelcheck, and needs the golden files made anew with
// tests/sim/golden/make.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "pairs/vector2.h"

// World distances to metres, masses to kilograms, and the gravitational constant to match.
constexpr double LengthScale = 1495980000.0;
constexpr double MassScale = 1.989e30 / 100;
constexpr double Gravity = 6.67259e-13;
// A body's contact radius is this times the fourth root of its mass.
constexpr double ContactFactor = 0.5;
// Pi to ten decimals, added to atan2 to form the bearing; the media library takes the same value
// for its rotations (checked in sim/object.cpp).
constexpr double AngleOffset = 3.1415926536;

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

// An impulse of one step on a body of this mass: the velocity changes by it divided by the mass.
inline void AddImpulse(VECTOR2& velocity, float mass, float fx, float fy)
{
    velocity.x += fx / mass;
    velocity.y += fy / mass;
}

float Absolute(float f);
// The length of (dx, dy), as a float.
float Separation(float dx, float dy);
// The bearing of (xb, yb) seen from (xa, ya), clockwise from up, in (0, 2 pi].
float Bearing(float xa, float ya, float xb, float yb);

// A star as the law knows it: its position, its velocity and its mass.
struct BODY {
    float x, y, vx, vy, mass;
};

// A body as the pair reads it: its position, its mass and the mass's fourth root.
struct PAIRBODY {
    float x;
    float y;
    float mass;
    double root;
};

// The bodies' values as the kernels read them, one array per quantity, in array order. The
// arrays reach ArrayPadding entries of zeros past the last body, so that a kernel can read whole
// groups of bodies.
struct PAIRARRAYS {
    const float* x;
    const float* y;
    const float* mass;
    const double* root;
};

constexpr int ArrayPadding = 8;

// The body at this index of the arrays.
inline PAIRBODY BodyAt(const PAIRARRAYS& bodies, int index)
{
    return {bodies.x[index], bodies.y[index], bodies.mass[index], bodies.root[index]};
}

// What B does to A in A's turn: A absorbs B when they touch; otherwise B pulls A by the impulse
// (fx, fy), unless the two stand on one point.
struct PULL {
    bool touching;
    bool pulled;
    float fx;
    float fy;
};

PULL Evaluate(const PAIRBODY& a, const PAIRBODY& b);

// Whether A and B touch: Evaluate's test alone.
bool Touching(const PAIRBODY& a, const PAIRBODY& b);

// A's half of the pair, on A's velocity: true when A touches B, which A is then to absorb;
// otherwise B pulls A, unless the two stand on one point.
bool Interact(const PAIRBODY& a, const PAIRBODY& b, VECTOR2& velocity);

// A after absorbing B: at A's position, with both masses and the two bodies' momentum.
BODY Merge(const BODY& a, const BODY& b);

#endif
