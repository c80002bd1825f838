#ifndef OVERLAY_H
#define OVERLAY_H

// The overlay's numbers read off a screen, by matching its lines against renderings of their text
// (reference.h).

#include <optional>
#include <string>

#include "captures.h"

namespace harness {

// The whole number that the overlay line shows after the prefix and before `then`, or at the
// line's end where `then` is empty, read by matching the line against renderings of candidate
// digits; -1 when the line does not start with the prefix.
long ReadNumber(const Image& screen, int line, const std::string& prefix,
                const std::string& then = "");
// The overlay's count of stars (line 13) and of calculations per frame (line 14) on the screen;
// -1 when the line cannot be read.
long StarsShown(const Image& screen);
long CalculationsPerFrameShown(const Image& screen);
// The view's horizontal position, as the overlay's camera line (line 12) shows it; nothing when
// the line cannot be read.
std::optional<long> CameraXShown(const Image& screen);

}  // namespace harness

#endif
