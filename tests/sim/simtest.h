#ifndef SIMTEST_H
#define SIMTEST_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "media/velkorn.h"
#include "media/velkornsprite.h"
#include "passes.h"
#include "repository.h"
#include "screen.h"
#include "sim/camera.h"
#include "sim/object.h"

// A directory of its own holding data/star.png (a white square), made the working directory
// for the object's life, as the program runs from the directory that holds data/.
class StarDirectory {
public:
    // With size 0 the directory holds no star image.
    explicit StarDirectory(int size);
    ~StarDirectory();
    StarDirectory(const StarDirectory&) = delete;
    StarDirectory& operator=(const StarDirectory&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
    std::string previous;
};

// Star images are never released (only a sprite's Delete does that, and the body system never
// calls it), so, like the program's one body system, every system a test loads lives until the
// process ends.
OBJECTSYSTEM& LastingSystem();

// One step of the system with the variant's pair pass, the system configured for it.
void Step(OBJECTSYSTEM& system, const PassVariant& variant);

// The dummy screen with a star image in the working directory and a camera that the test puts
// exactly where it wants it.
class SimTest : public ScreenTest {
protected:
    static constexpr int StarSize = 9;

    void SetUp() override;
    void TearDown() override;

    // Sets the camera's current offset and zoom to exactly these values.
    void View(float x, float y, float zoom);

    // The lit pixels of the screen: how many, and the box around them.
    struct Lighting {
        int count = 0;
        int left = 0, top = 0, right = -1, bottom = -1;
        bool operator==(const Lighting& other) const;
        bool operator!=(const Lighting& other) const { return !(*this == other); }
        friend void PrintTo(const Lighting& lit, std::ostream* out)
        {
            *out << lit.count << " pixels in (" << lit.left << ", " << lit.top << ") to ("
                 << lit.right << ", " << lit.bottom << ")";
        }
    };
    Lighting LitPixels() const;
    void ClearScreen();

    // A body with every field zero but its mass and its display and star image.
    OBJECT Star(float mass);
    // What one star of mass 625 (drawn at the image's own size) drawn centred on the pixel (x, y)
    // lights, on a screen cleared before and after. Leaves the camera at offset (-x, -y), zoom 1.
    Lighting Reference(int x, int y);

    std::unique_ptr<StarDirectory> stars;
    VelkornSprite star;
    CAMERA camera{};

private:
    // A context on a one-pixel surface: Move then aims the camera at exactly the point it gets.
    SDL_Surface* pixel = nullptr;
    Velkorn pointContext;
};

// A loaded body system on the dummy screen, the camera at offset (0, 0) and zoom 1.
class SystemTest : public SimTest {
protected:
    void SetUp() override;

    // Puts a new, loaded, empty system in place of the current one.
    void Reload();
    // The body at this index of the array.
    BODY At(int index) const;
    // With the camera at offset (0, 0) and zoom 1 screen points are world points.
    void Add(const BODY& body);

    OBJECTSYSTEM* system = nullptr;
};

#endif
