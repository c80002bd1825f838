#ifndef INTERPOSE_H
#define INTERPOSE_H

// A test's own definition of a library's function (SDL's, SGE's), which the library's callers
// get in its place, and the library's own, which the test's may call on. Where the libraries are
// shared, the test's definition takes the place of theirs, and theirs is the next one of the name;
// where they are linked in whole (WebAssembly), the linker hands their callers the test's
// (-Wl,--wrap=NAME, which the test program's build asks for) and the test theirs under another
// name.
//
//   DECLARE_ORIGINAL(SDL_Flip);
//   extern "C" int INTERPOSED(SDL_Flip)(SDL_Surface* screen)
//   {
//       static const auto real = ORIGINAL(SDL_Flip);
//       ...
//   }

#if defined(__EMSCRIPTEN__)
#define INTERPOSED(name) __wrap_##name
#define ORIGINAL(name) __real_##name
#define DECLARE_ORIGINAL(name) extern "C" decltype(name) __real_##name
#else
#include <dlfcn.h>
#define INTERPOSED(name) name
#define ORIGINAL(name) reinterpret_cast<decltype(&name)>(dlsym(RTLD_NEXT, #name))
#define DECLARE_ORIGINAL(name) static_assert(true, "the next definition of " #name)
#endif

#endif
