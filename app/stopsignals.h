#ifndef STOPSIGNALS_H
#define STOPSIGNALS_H

// SIGINT (Ctrl-C in the terminal) and SIGTERM (`kill`) ask the program to stop: the main loop
// ends after the step in progress, without the frame's other steps, and the program ends as after
// ESC. Caught from before SDL starts, they stay the program's: SDL takes only signals left at
// their default, which it would turn into the window's close request, and the program drops that.
// Each is caught once: the same signal again, should the step in progress not end, ends the
// process at once.
void CatchStopSignals();

// The signal that asked the program to stop, or 0 while none has.
int StopSignal();

#endif
