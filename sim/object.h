#ifndef OBJECT_H
#define OBJECT_H

#include <optional>
#include <vector>

#include "media/velkorn.h"
#include "media/velkornsprite.h"
#include "sim/camera.h"
#include "pairs/pair.h"
#include "pairs/pairpass.h"
#include "pairs/vector2.h"

// A star: a point mass moving through the world. Besides its true position it keeps the position
// it is drawn at, tPosition: the true one pulled back into the part of the world the screen shows,
// so that a star that has left the view stays visible as a marker on the screen's border.
//
// A plain value without a constructor; `OBJECT body{}` has every field zero. It owns nothing.
class OBJECT {
public:
    // One step: moves by the velocity and recomputes tPosition with the camera's current view.
    void Calculate(CAMERA* camera);
    // Draws the star image centred on tPosition's screen point, at a size set by the mass alone.
    void Draw(CAMERA* camera);
    // An impulse for one step: adds (fx, fy) divided by the mass to the velocity.
    void Force(float fx, float fy);

    float GetMass() const;
    // The position, the velocity and the mass.
    BODY GetBody() const;
    void GetPosition(float& x, float& y) const;
    void GetTPosition(float& x, float& y) const;
    void GetVelocity(float& x, float& y) const;
    void SetMass(float m);
    void SetPosition(float x, float y);
    void SetVelocity(float x, float y);
    void SetDependencies(Velkorn* target, VelkornSprite* image);

private:
    Velkorn* display;
    VelkornSprite* sprite;
    VECTOR2 position;
    VECTOR2 velocity;
    float mass;
    VECTOR2 tPosition;
};

// The body system reads and writes every body in every step.
inline void OBJECT::Force(float fx, float fy)
{
    AddImpulse(velocity, mass, fx, fy);
}

inline float OBJECT::GetMass() const
{
    return mass;
}

inline BODY OBJECT::GetBody() const
{
    return {position.x, position.y, velocity.x, velocity.y, mass};
}

inline void OBJECT::GetPosition(float& x, float& y) const
{
    x = position.x;
    y = position.y;
}

inline void OBJECT::GetTPosition(float& x, float& y) const
{
    x = tPosition.x;
    y = tPosition.y;
}

inline void OBJECT::GetVelocity(float& x, float& y) const
{
    x = velocity.x;
    y = velocity.y;
}

inline void OBJECT::SetMass(float m)
{
    mass = m;
}

inline void OBJECT::SetPosition(float x, float y)
{
    position = {x, y};
}

inline void OBJECT::SetVelocity(float x, float y)
{
    velocity = {x, y};
}

// All stars and their physics: in every step each star pulls on every other by Newton's law,
// stars that touch merge, and then every star moves. The array order decides the order of the
// pair pass, which body survives a merge, which of two equally near bodies Erase removes, and the
// drawing order.
class OBJECTSYSTEM {
public:
    // Empties the system and loads the star image "data/star.png".
    void Load(Velkorn* target, CAMERA* view);
    // Adds a star at a screen point, with a velocity in world units per step.
    void Add(float x, float y, float vx, float vy, float mass);
    // Removes the star drawn nearest to a screen point.
    void Erase(float x, float y);
    // One step: the pair pass on the bodies' values, the survivors back in the array, then every
    // star's own step. The pair pass shares its turns out among threads where no merge can reach
    // them and evaluates the pulls with a kernel; the results are those of CalculateReference, to
    // the bit. Both run in the processor's standard floating-point mode, whatever mode the
    // calling thread is in (pairs/floatmode.h).
    void Calculate();
    // The same step with the straightforward pair pass: every turn in array order, on the
    // calling thread.
    void CalculateReference();
    // The pair pass's threads and kernel (pairs/pairpass.h).
    void SetParallelism(int threads, int pairsPerTask = PAIRPASS::DefaultPairsPerTask);
    static constexpr int DefaultPairsPerTask = PAIRPASS::DefaultPairsPerTask;
    bool SetKernel(PAIRKERNEL kernel);
    const PAIRPASS& GetPairPass() const;
    void Draw();
    // Whether the stars' scaled images are kept for drawing again (the default) or made anew for
    // every star in every frame.
    void SetCaching(bool on);
    int Usage() const;

    static float Absolute(float f);
    // The bearing of b seen from a, clockwise from up, in (0, 2 pi].
    static float Angle(const OBJECT& a, const OBJECT& b);
    static float Distance(const OBJECT& a, const OBJECT& b);

    // The bodies in array order, for reading.
    const std::vector<OBJECT>& GetObjects() const;

private:
    std::optional<VECTOR2> WorldPoint(float x, float y) const;
    PAIRBODIES& TakeBodies();
    void KeepSurvivors();
    void Move();
    void Remove(int index);

    Velkorn* display = nullptr;
    CAMERA* camera = nullptr;
    VelkornSprite star;
    std::vector<OBJECT> objects;
    int count = 0;
    // The bodies' values during the pair pass, kept from step to step for their memory.
    PAIRBODIES bodies;
    // Its threads start at the first step that has work for them.
    PAIRPASS pairs;
};

#endif
