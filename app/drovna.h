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
extern Velkorn Vek;
extern VelkornKeyboard VekKb;
extern VelkornMouse VekMouse;
extern VelkornSprite MouseSprite;
extern VelkornFont VekFont;
extern OBJECTSYSTEM ObjectSystem;

extern bool done;
extern bool showvek;
extern bool f1pressed;
extern float mouse_x;
extern float mouse_y;
extern CAMERA Camera;
extern bool m1pressed;
extern bool m3pressed;
extern bool fpressed;
extern int CPF;
extern float cpf;

// The whole life of the program: start-up, main loop, shut-down.
void Main();
// Loads the images and sets up the bodies and the camera.
void Load();
// One step: input, commands, simulation, camera.
void Calculate();
// One frame: stars, overlay, pointer.
void Draw();

#endif
