#ifndef ENTRY_H
#define ENTRY_H

// The program's entry, called by the start-up layer in place of main.
extern "C" int SDL_main(int argc, char* argv[]);

#endif
