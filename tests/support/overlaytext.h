#ifndef OVERLAYTEXT_H
#define OVERLAYTEXT_H

// The overlay's list of controls and the empty line after it, as the program prints them above
// its three status lines.
inline const char* const OverlayControls =
    "F1 - Hide/show information\n"
    "LMB+[1...0] - Add a new star\n"
    "RMB - Remove the nearest star\n"
    "E - Fast remove\n"
    "F - Camera follows mouse\n"
    "R - Reset the camera\n"
    "C - Don't clear the screen (leave tracks)\n"
    "S - Increase calculations per frame\n"
    "X - Decrease calculations per frame\n"
    "ESC - Quit\n"
    "\n";

#endif
