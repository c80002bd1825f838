#ifndef VECTOR2_H
#define VECTOR2_H

// A point or a velocity of the simulation: x grows to the right, y downward.
struct VECTOR2 {
    float x;
    float y;
};

#endif
