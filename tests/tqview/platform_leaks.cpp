// The OpenGL driver, the X client libraries, D-Bus and SDL keep allocations
// for the life of the process; they are not the player's to free.
extern "C" const char* __lsan_default_suppressions();  // NOLINT: the sanitizer's hook

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX\n"
         "leak:libGL.so\n"
         "leak:libEGL\n"
         "leak:libgallium\n"
         "leak:swrast_dri\n"
         "leak:libLLVM\n"
         "leak:libX11\n"
         "leak:libxcb\n"
         "leak:libSDL2\n"
         "leak:libdbus\n"
         "leak:libglapi\n";
}
