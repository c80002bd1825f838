// Sprites keep their converted images until the process ends, so the leak check of the
// sanitizer build exempts images made by SDL's conversion to the screen's format
// (SDL_DisplayFormat reaches SDL_ConvertSurface by a tail call, so that is the frame to match).
// Every other image, the temporaries of loading and transforming among them, must be released.
// Seeing SDL's frames in the allocation's stack takes the full unwinder.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:SDL_ConvertSurface\n";
}
#endif
