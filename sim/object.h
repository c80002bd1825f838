#ifndef OBJECT_H
#define OBJECT_H

#include <atomic>
#include <optional>
#include <vector>

#include "media/velkorn.h"
#include "media/velkornsprite.h"
#include "sim/camera.h"
#include "sim/threadpool.h"
#include "sim/vector2.h"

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
    // One step: the pair pass, then every star's own step. The pair pass shares its turns out
    // among threads where no merge can reach them; the results are those of CalculateReference,
    // to the bit.
    void Calculate();
    // The same step with the straightforward pair pass: every turn in array order, on the
    // calling thread.
    void CalculateReference();
    // How many threads the pair pass may use, the calling one included, and how many pair
    // evaluations one thread takes on at a time at least: a system too small for two such tasks
    // runs on the calling thread alone.
    void SetParallelism(int threads, int pairsPerTask = DefaultPairsPerTask);
    static constexpr int DefaultPairsPerTask = 2048;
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
    class KeptRoots;

    std::optional<VECTOR2> WorldPoint(float x, float y) const;
    static bool Interact(OBJECT& a, double rootA, const OBJECT& b, double rootB);
    static void Merge(OBJECT& a, const OBJECT& b);
    template <typename Roots>
    void Turn(int& i, Roots& roots);
    bool ApartTurn(int i, const KeptRoots& roots, const std::atomic<int>& contact,
                   VECTOR2& velocity) const;
    int ApartTurns(int begin, int end, const KeptRoots& roots);
    void Move();
    void Remove(int index);
    int Grain(int pairsPerBody) const;

    Velkorn* display = nullptr;
    CAMERA* camera = nullptr;
    VelkornSprite star;
    std::vector<OBJECT> objects;
    int count = 0;
    // The pair pass's threads; they start at the first step that has work for them.
    THREADPOOL workers;
    int pairsPerTask = DefaultPairsPerTask;
};

#endif
