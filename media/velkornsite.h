#ifndef VELKORNSITE_H
#define VELKORNSITE_H

#include <string>

// The call site of the library's calls into itself, which name the library's own source file.
// A source file that uses VK_SELF states VK_SELF_FILE once: the name is then made before any of
// the program's objects and destroyed after the last of them, so that such a call allocates
// nothing (it cannot fail for want of memory) and holds in the destructors that run at exit.
#define VK_SELF_FILE                                                                \
    namespace {                                                                     \
    __attribute__((init_priority(101))) const std::string VelkornOwnFile(__FILE__); \
    }
#define VK_SELF VelkornOwnFile, __LINE__

#endif
