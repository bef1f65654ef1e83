// The SDL back end. Its services are added by the window, display, input and
// audio code; this file only anchors the library.
#include <SDL.h>

namespace host::sdl {
int linked_sdl_major() { return SDL_MAJOR_VERSION; }
}  // namespace host::sdl
