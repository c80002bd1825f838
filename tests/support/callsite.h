#ifndef CALLSITE_H
#define CALLSITE_H

#include <string>

// The file that unit tests name as their call site in calls into the media library, with lines
// of their own choosing, so that an error's call site tells which call it came from.
const std::string Site = "tests/caller.cpp";

#endif
