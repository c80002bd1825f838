#ifndef DROVNA_H
#define DROVNA_H

#include "media/velkorn.h"
#include "media/velkornfont.h"
#include "media/velkornkeyboard.h"
#include "media/velkornmouse.h"
#include "media/velkornsprite.h"
#include "sim/camera.h"
#include "sim/object.h"

// The program's state, shared by its start-up, its steps and its frames, in order of
// construction.
extern Velkorn Vek;                // the display context on the video surface
extern VelkornKeyboard VekKb;      // the keys held, as of the last step's event pump
extern VelkornMouse VekMouse;      // the real pointer and its buttons
extern VelkornSprite MouseSprite;  // the pointer image, drawn at the smoothed pointer
extern VelkornFont VekFont;        // the overlay's font and its text stream
extern OBJECTSYSTEM ObjectSystem;  // the stars

extern bool done;       // ESC: the main loop ends after this frame
extern bool showvek;    // the overlay is shown; F1 turns it over
extern bool f1pressed;  // latch for F1: the overlay turns over once per press
extern float mouse_x;   // the smoothed pointer, which trails the real one on the screen
extern float mouse_y;
extern CAMERA Camera;   // the view
extern bool m1pressed;  // latch for the left button: one star at most per press
extern bool m3pressed;  // latch for the right button: one star removed per press
extern bool fpressed;   // latch for F: the pointer snaps to the centre once per hold
extern int CPF;         // steps per frame, whole: cpf truncated at the end of a step
extern float cpf;       // the fractional rate behind CPF, which S and X change

// The whole life of the program: start-up, main loop, shut-down.
void Main();
// Loads the images and sets up the bodies and the camera.
void Load();
// One step: input, commands, simulation, camera.
void Calculate();
// One frame: stars, overlay, pointer.
void Draw();

#endif
